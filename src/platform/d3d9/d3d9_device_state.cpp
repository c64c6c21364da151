/*
 * Maps each render, texture-stage and sampler state to the dirty groups a change to it feeds, and
 * provides the mirror's defaults. Sparse feed lists are expanded at compile time by FeedsTable
 * into dense arrays indexed by state value. The three Feeds lookups read those arrays, returning 0
 * out of range and for any stage or sampler but 0. TransformSlotOf, IdentityMatrix, DefaultLight
 * and StateMask::All serve the setters and state blocks, and SetDefaultDeviceState rebuilds the
 * whole mirror.
 */
#include "platform/d3d9/d3d9_device_state.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

// One sparse entry: a state value and the DirtyGroup bits it feeds.
struct Feeds {
    DWORD state;
    unsigned groups;
};

// Only stage 0 and sampler 0 take part in drawing.
constexpr Feeds kRenderStateFeeds[] = {
    {D3DRS_LIGHTING, kDirtyProgram},
    {D3DRS_COLORVERTEX, kDirtyProgram},
    {D3DRS_DIFFUSEMATERIALSOURCE, kDirtyProgram},
    {D3DRS_AMBIENTMATERIALSOURCE, kDirtyProgram},
    {D3DRS_SPECULARMATERIALSOURCE, kDirtyProgram},
    {D3DRS_EMISSIVEMATERIALSOURCE, kDirtyProgram},
    {D3DRS_SPECULARENABLE, kDirtyProgram},
    {D3DRS_NORMALIZENORMALS, kDirtyProgram},
    {D3DRS_LOCALVIEWER, kDirtyProgram},
    {D3DRS_ALPHATESTENABLE, kDirtyProgram},
    {D3DRS_ALPHAFUNC, kDirtyProgram},
    {D3DRS_AMBIENT, kDirtyConstants},
    {D3DRS_TEXTUREFACTOR, kDirtyConstants},
    {D3DRS_ALPHAREF, kDirtyConstants},
    {D3DRS_ZENABLE, kDirtyOutput},
    {D3DRS_ZFUNC, kDirtyOutput},
    {D3DRS_ZWRITEENABLE, kDirtyOutput},
    {D3DRS_CULLMODE, kDirtyOutput},
    {D3DRS_FILLMODE, kDirtyOutput},
    {D3DRS_ALPHABLENDENABLE, kDirtyOutput},
    {D3DRS_SRCBLEND, kDirtyOutput},
    {D3DRS_DESTBLEND, kDirtyOutput},
    {D3DRS_BLENDOP, kDirtyOutput},
    {D3DRS_COLORWRITEENABLE, kDirtyOutput},
};

// Every listed stage state rebuilds the program; unlisted ones feed nothing.
constexpr Feeds kStageStateFeeds[] = {
    {D3DTSS_COLOROP, kDirtyProgram},       {D3DTSS_COLORARG1, kDirtyProgram},
    {D3DTSS_COLORARG2, kDirtyProgram},     {D3DTSS_ALPHAOP, kDirtyProgram},
    {D3DTSS_ALPHAARG1, kDirtyProgram},     {D3DTSS_ALPHAARG2, kDirtyProgram},
    {D3DTSS_TEXCOORDINDEX, kDirtyProgram}, {D3DTSS_TEXTURETRANSFORMFLAGS, kDirtyProgram},
};

// D3DSAMP_MAXMIPLEVEL is read at every draw.
constexpr Feeds kSamplerStateFeeds[] = {
    {D3DSAMP_ADDRESSU, kDirtySampler},    {D3DSAMP_ADDRESSV, kDirtySampler},  {D3DSAMP_ADDRESSW, kDirtySampler},
    {D3DSAMP_BORDERCOLOR, kDirtySampler}, {D3DSAMP_MAGFILTER, kDirtySampler}, {D3DSAMP_MINFILTER, kDirtySampler},
    {D3DSAMP_MIPFILTER, kDirtySampler},
};

template <size_t Count, size_t Entries>
constexpr std::array<unsigned, Count> FeedsTable(const Feeds (&entries)[Entries])
{
    // Value-initialised to 0, so states left out of the list feed no group.
    std::array<unsigned, Count> table{};
    for (const Feeds& entry : entries)
        table[entry.state] |= entry.groups;
    return table;
}

constexpr auto kRenderStateTable = FeedsTable<kRenderStateCount>(kRenderStateFeeds);
constexpr auto kStageStateTable = FeedsTable<kStageStateCount>(kStageStateFeeds);
constexpr auto kSamplerStateTable = FeedsTable<kSamplerStateCount>(kSamplerStateFeeds);

}  // namespace

unsigned RenderStateFeeds(DWORD state)
{
    // An unlisted state such as D3DRS_FOGENABLE gives 0, as does any value of 256 or more.
    return state < kRenderStateCount ? kRenderStateTable[state] : 0;
}

unsigned StageStateFeeds(DWORD stage, DWORD type)
{
    // Stage 1 and up always give 0, so their changes never dirty the draw.
    return stage == 0 && type < kStageStateCount ? kStageStateTable[type] : 0;
}

unsigned SamplerStateFeeds(DWORD sampler, DWORD type)
{
    return sampler == 0 && type < kSamplerStateCount ? kSamplerStateTable[type] : 0;
}

int TransformSlotOf(D3DTRANSFORMSTATETYPE state)
{
    if (state == D3DTS_WORLD)
        return kTransformWorld;
    if (state == D3DTS_VIEW)
        return kTransformView;
    if (state == D3DTS_PROJECTION)
        return kTransformProjection;
    if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)
        return kTransformTexture0 + static_cast<int>(state - D3DTS_TEXTURE0);
    return -1;
}

D3DMATRIX IdentityMatrix()
{
    // Value-initialised to all zeros before the diagonal is set to 1.
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

D3DLIGHT9 DefaultLight()
{
    // A white diffuse light pointing along +z; every other field stays zero.
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
    return light;
}

StateMask StateMask::All(const DeviceState& state)
{
    StateMask mask;
    // Every render, stage, sampler, transform and texture bit is set, but lights are marked only
    // for indices the given state already holds.
    mask.renderStates.set();
    mask.stageStates.set();
    mask.samplerStates.set();
    mask.transforms.set();
    mask.textures.set();
    for (const auto& [index, slot] : state.lights) {
        mask.lights[index] = true;
        mask.lightEnables[index] = true;
    }
    mask.material = mask.fvf = mask.streamSource = mask.viewport = true;
    return mask;
}

void SetDefaultDeviceState(DeviceState* state, bool depthEnabled, UINT targetWidth, UINT targetHeight)
{
    // Float render states are kept as their bit pattern, so 1.0f is stored through bit_cast rather
    // than as the integer 1.
    const DWORD one = std::bit_cast<DWORD>(1.0f);
    DWORD* rs = state->renderStates;
    // Each array is zeroed first, so only states whose default is non-zero are written below.
    std::memset(rs, 0, sizeof(state->renderStates));
    // Depth testing starts on only when depthEnabled is true.
    rs[D3DRS_ZENABLE] = depthEnabled ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_FOGEND] = one;
    rs[D3DRS_FOGDENSITY] = one;
    rs[D3DRS_STENCILFAIL] = 1;  // D3DSTENCILOP_KEEP
    rs[D3DRS_STENCILZFAIL] = 1;
    rs[D3DRS_STENCILPASS] = 1;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = 0xFFFFFFFF;
    rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_POINTSIZE] = one;
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;

    std::memset(state->stageStates, 0, sizeof(state->stageStates));
    for (DWORD stage = 0; stage < kTextureStageCount; ++stage) {
        DWORD* ss = state->stageStates[stage];
        // Stage 0 modulates colour and passes alpha through; every later stage starts disabled.
        ss[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ss[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ss[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ss[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        ss[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ss[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage reads the texture coordinate set of its own number.
        ss[D3DTSS_TEXCOORDINDEX] = stage;
        ss[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        ss[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        ss[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }

    std::memset(state->samplerStates, 0, sizeof(state->samplerStates));
    for (DWORD sampler = 0; sampler < kSamplerCount; ++sampler) {
        DWORD* s = state->samplerStates[sampler];
        s[D3DSAMP_ADDRESSU] = s[D3DSAMP_ADDRESSV] = s[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        s[D3DSAMP_MAGFILTER] = s[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        s[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        s[D3DSAMP_MAXANISOTROPY] = 1;
    }

    for (D3DMATRIX& m : state->transforms)
        m = IdentityMatrix();
    state->material = D3DMATERIAL9{};
    // Clearing the light map leaves no light set or enabled.
    state->lights.clear();
    // Bindings are dropped as plain pointer resets, without going through Forget.
    for (IDirect3DBaseTexture9*& texture : state->textures)
        texture = nullptr;
    state->fvf = 0;
    state->streamSource = nullptr;
    state->streamOffset = 0;
    state->streamStride = 0;
    // The viewport covers the whole target with depth from 0 to 1.
    state->viewport = {0, 0, targetWidth, targetHeight, 0.0f, 1.0f};
}
