// The plain mirror of Direct3D 9 device state that setters write and draws
// read, and the mask that says which parts of it a state block holds.
#pragma once

#include <bitset>
#include <map>

#include "platform/d3d9/d3d9.h"

constexpr DWORD kRenderStateCount = 256;
constexpr DWORD kTextureStageCount = 8;
constexpr DWORD kStageStateCount = 33;
constexpr DWORD kSamplerCount = 16;
constexpr DWORD kSamplerStateCount = 14;
constexpr DWORD kMaxActiveLights = 8;

// Transforms the layer keeps: world 0, view, projection and the eight texture matrices.
enum TransformSlot : int {
    kTransformWorld = 0,
    kTransformView = 1,
    kTransformProjection = 2,
    kTransformTexture0 = 3,
    kTransformSlotCount = 11,
};

// The slot of a transform state, or -1 for one the layer does not keep.
int TransformSlotOf(D3DTRANSFORMSTATETYPE state);

struct LightSlot {
    D3DLIGHT9 light;
    bool enabled;
};

struct DeviceState {
    DWORD renderStates[kRenderStateCount];
    DWORD stageStates[kTextureStageCount][kStageStateCount];
    DWORD samplerStates[kSamplerCount][kSamplerStateCount];
    D3DMATRIX transforms[kTransformSlotCount];
    D3DMATERIAL9 material;
    std::map<DWORD, LightSlot> lights;
    // Bound objects are not referenced: a resource that goes away unbinds itself.
    IDirect3DBaseTexture9* textures[kSamplerCount];
    DWORD fvf;
    IDirect3DVertexBuffer9* streamSource;
    UINT streamOffset;
    UINT streamStride;
    D3DVIEWPORT9 viewport;
};

// Which parts of a DeviceState a state block holds.
struct StateMask {
    std::bitset<kRenderStateCount> renderStates;
    std::bitset<kTextureStageCount * kStageStateCount> stageStates;
    std::bitset<kSamplerCount * kSamplerStateCount> samplerStates;
    std::bitset<kTransformSlotCount> transforms;
    std::bitset<kSamplerCount> textures;
    std::map<DWORD, bool> lights;  // indices whose light record is held
    // indices whose enable flag is held
    std::map<DWORD, bool> lightEnables;
    bool material = false;
    bool fvf = false;
    bool streamSource = false;
    bool viewport = false;

    static StateMask All(const DeviceState& state);
};

// What a draw rebuilds from the mirror, so that a setter marks only what its
// state feeds.
enum DirtyGroup : unsigned {
    kDirtyProgram = 1u << 0,    // the fixed-function key, and with it the program
    kDirtyConstants = 1u << 1,  // the uniform block
    kDirtyOutput = 1u << 2,     // depth, culling, blending, write masks
    kDirtySampler = 1u << 3,    // sampler 0's filters and addressing
    kDirtyAll = 0xFu,
};

// The groups a render state, a texture-stage state or a sampler state feeds;
// 0 for a state no draw reads.
unsigned RenderStateFeeds(DWORD state);
unsigned StageStateFeeds(DWORD stage, DWORD type);
unsigned SamplerStateFeeds(DWORD sampler, DWORD type);

// Direct3D 9's documented defaults, as after creation and after Reset.
void SetDefaultDeviceState(DeviceState* state, bool depthEnabled, UINT targetWidth, UINT targetHeight);

// The light Direct3D 9 uses when LightEnable names an index never set.
D3DLIGHT9 DefaultLight();

D3DMATRIX IdentityMatrix();
