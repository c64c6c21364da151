// IDirect3DDevice9 over one OpenGL context on the device window. Setters
// only write the state mirror and mark it dirty; Clear, the draws and
// Present flush what changed through the GL backend.
//
// One class, one file per job: d3d9_device.cpp creates and resets the device
// and its own surfaces; d3d9_device_resources.cpp makes resources and unbinds
// those that go away; d3d9_device_setters.cpp writes the state mirror and
// records state blocks; d3d9_device_draw.cpp binds targets, clears and draws.
// The window side lives in D3D9SwapChain, the checks of present parameters
// in d3d9_present_parameters, capture and apply in D3D9StateBlock.
#pragma once

#include <memory>
#include <set>

#include "platform/d3d9/d3d9_device_state.h"
#include "platform/d3d9/d3d9_surface.h"
#include "platform/d3d9/d3d9_swap_chain.h"
#include "platform/d3d9/gl_backend.h"
#include "platform/win32/com_object.h"
#include "platform/win32/debug_log.h"

class D3D9Object;
class D3D9StateBlock;
class D3D9VertexBuffer;
struct SDL_Window;

class D3D9Device final : public ComObject<IDirect3DDevice9> {
public:
    // Checks the arguments, makes the context and the device's own surfaces.
    static HRESULT Create(D3D9Object* d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                          D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device);

    HRESULT TestCooperativeLevel() override;
    HRESULT GetDeviceCaps(D3DCAPS9* pCaps) override;
    void SetCursorPosition(int X, int Y, DWORD Flags) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                    const RGNDATA* pDirtyRegion) override;
    HRESULT GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                          IDirect3DSurface9** ppBackBuffer) override;

    HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                          IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override;
    HRESULT CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle) override;
    HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                               IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) override;
    HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                      DWORD MultisampleQuality, BOOL Discard, IDirect3DSurface9** ppSurface,
                                      HANDLE* pSharedHandle) override;

    HRESULT SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) override;
    HRESULT GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) override;

    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) override;

    HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* pViewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* pViewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* pMaterial) override;
    HRESULT SetLight(DWORD Index, const D3DLIGHT9* pLight) override;
    HRESULT LightEnable(DWORD Index, BOOL Enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;

    HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB) override;
    HRESULT BeginStateBlock() override;
    HRESULT EndStateBlock(IDirect3DStateBlock9** ppSB) override;

    HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override;
    HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
    HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount, const void* pVertexStreamZeroData,
                            UINT VertexStreamZeroStride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                   UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                   const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) override;

    HRESULT SetFVF(DWORD FVF) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* pShader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* pShader) override;
    HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                            UINT Stride) override;

    // For the objects the device creates.
    GlBackend& Backend() { return *backend; }
    void ResetBlockerCreated() { ++resetBlockers; }
    void ResetBlockerDestroyed() { --resetBlockers; }
    // A resource going away unbinds itself everywhere.
    void Forget(IDirect3DBaseTexture9* texture);
    void Forget(D3D9VertexBuffer* buffer);
    void Forget(D3D9Surface* surface);
    void Track(D3D9StateBlock* block) { stateBlocks.insert(block); }
    void Untrack(D3D9StateBlock* block);
    // For state blocks, which capture from the mirror.
    const DeviceState& State() const { return state; }
    bool Recording() const { return recording != nullptr; }

    // For the test hooks.
    void ForceLoss();
    HRESULT ReadPixels(IDirect3DSurface9* surface, const RECT& rect, D3DCOLOR* out);

private:
    D3D9Device(D3D9Object* creator, UINT adapterIndex, D3DDEVTYPE type, DWORD behaviourFlags, SDL_Window* deviceWindow,
               std::unique_ptr<GlSurface> deviceSurface);
    ~D3D9Device();

    // `level`: how loudly a refusal is logged (a refused Reset always is).
    HRESULT ApplyPresentParameters(const D3DPRESENT_PARAMETERS& params, LogLevel level);
    void ReleaseOwnSurfaces();
    void PlaceOwnSurfaces(bool inWindow);
    bool WindowHoldsOwnSurfaces() const;
    void BindTargets();
    D3D9Surface* SurfaceOf(IDirect3DSurface9* surface) const;
    TextureKind BoundTexture(unsigned* glName) const;
    HRESULT PrepareDraw(DWORD fvf, UINT stride, VertexLayout* layout);
    HRESULT DrawFromMemory(D3DPRIMITIVETYPE type, UINT primitiveCount, const uint8_t* vertices, UINT vertexBytes,
                           UINT stride, const void* indices, bool index32, DWORD fvf);

    // Where setters write: the device's state, or the block being recorded.
    DeviceState& Target(unsigned changed)
    {
        if (recording)
            return *recordingState;
        dirty |= changed;
        return state;
    }

    // Stores a state value where Target says; a change of the device's own
    // value marks what it feeds.
    void Store(DWORD& slot, DWORD value, unsigned feeds)
    {
        if (!recording && slot != value)
            dirty |= feeds;
        slot = value;
    }

    D3D9Object* d3d;
    UINT adapter;
    D3DDEVTYPE deviceType;
    DWORD behaviour;
    D3D9SwapChain swapChain;
    std::unique_ptr<GlSurface> drawable;
    std::unique_ptr<GlBackend> backend;
    D3DPRESENT_PARAMETERS params{};
    std::unique_ptr<D3D9Surface> backBuffer;
    std::unique_ptr<D3D9Surface> autoDepth;
    D3D9Surface* renderTarget = nullptr;
    D3D9Surface* depthStencil = nullptr;

    DeviceState state{};
    unsigned dirty = kDirtyAll;
    FixedFunctionKey key;
    bool keyValid = false;
    TextureKind textureKind = TextureKind::None;
    unsigned textureName = 0;
    FixedFunctionConstants constants{};
    OutputState outputState;
    SamplerSettings samplerSettings;
    D3D9StateBlock* recording = nullptr;
    DeviceState* recordingState = nullptr;
    StateMask* recordingMask = nullptr;
    std::set<D3D9StateBlock*> stateBlocks;
    int resetBlockers = 0;

    bool inScene = false;
};
