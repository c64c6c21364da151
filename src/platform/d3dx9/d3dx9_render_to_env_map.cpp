// ID3DXRenderToEnvMap for cube maps: each face is drawn straight into its
// render-target face, with one depth buffer of the renderer's own.
#include "platform/d3dx9/d3dx9.h"
#include "platform/win32/com_object.h"
#include "platform/win32/debug_log.h"
#include "platform/win32/out_of_memory.h"

namespace {

// The renderer holds one reference to the device and one to the depth surface it creates. While a
// cube is begun it also holds the cube and the device's saved render target and depth surface.
// RestoreDevice drops those last three together.
class RenderToEnvMap final : public ComObject<ID3DXRenderToEnvMap> {
public:
    RenderToEnvMap(IDirect3DDevice9* targetDevice, const D3DXRTE_DESC& description)
        : device(targetDevice), desc(description)
    {
        // This reference is balanced by the Release in the destructor. GetDevice adds a further
        // reference for each caller, which that caller must release.
        device->AddRef();
    }

    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override
    {
        REFUSE_IF(ppDevice == nullptr, D3DERR_INVALIDCALL, NoDeviceOut);
        device->AddRef();
        *ppDevice = device;
        return D3D_OK;
    }

    HRESULT GetDesc(D3DXRTE_DESC* pDesc) override
    {
        REFUSE_IF(pDesc == nullptr, D3DERR_INVALIDCALL, NoDescriptionOut);
        *pDesc = desc;
        return D3D_OK;
    }

    // All checks run before any device state is saved, so a refused call leaves both the device
    // and this object as they were. The cube is kept only once BeginScene succeeds, and a non-null
    // cube is what Face and End treat as begun.
    HRESULT BeginCube(IDirect3DCubeTexture9* pCubeTex) override
    {
        REFUSE_IF(pCubeTex == nullptr, D3DERR_INVALIDCALL, NoCubeTexture);
        REFUSE_IF(cube != nullptr, D3DERR_INVALIDCALL, CubeAlreadyBegun);
        // When depth was requested, depth exists only after OnResetDevice has run, either since
        // creation or since the last OnLostDevice.
        REFUSE_IF(desc.DepthStencil && depth == nullptr, D3DERR_INVALIDCALL, NoDepthSurface);
        D3DSURFACE_DESC level{};
        HRESULT result = pCubeTex->GetLevelDesc(0, &level);
        if (result < 0) {
            return result;
        }
        // Only level 0 is compared. For example, a renderer made with size 256 accepts only a cube
        // whose top level is 256 wide.
        REFUSE_IF(level.Width != desc.Size, D3DERR_INVALIDCALL, CubeSizeDiffers, level.Width, desc.Size);
        REFUSE_IF((level.Usage & D3DUSAGE_RENDERTARGET) == 0, D3DERR_INVALIDCALL, CubeNotRenderTarget, level.Usage);
        result = device->GetRenderTarget(0, &savedTarget);
        if (result < 0) {
            return result;
        }
        // When no depth surface is bound this call fails, and a null one is restored later. The
        // device is then left with no depth buffer, as it was before.
        if (device->GetDepthStencilSurface(&savedDepth) < 0) {
            savedDepth = nullptr;  // the device had none
        }
        device->GetViewport(&savedViewport);
        result = device->BeginScene();
        if (result < 0) {
            // Both saved surfaces are released so a failed BeginCube holds nothing and leaves cube
            // null. BeginCube may then be called again.
            ReleaseAndClear(&savedTarget);
            ReleaseAndClear(&savedDepth);
            return result;
        }
        pCubeTex->AddRef();
        cube = pCubeTex;
        return D3D_OK;
    }

    // Face may be called for any face, any number of times, between BeginCube and End. Each call
    // retargets level 0 of that face and sets the viewport to the full Size square. The second
    // argument is ignored.
    HRESULT Face(D3DCUBEMAP_FACES face, DWORD) override
    {
        REFUSE_IF(cube == nullptr, D3DERR_INVALIDCALL, CubeNotBegun);
        // Faces run from positive X to negative Z, with negative Z last, so any value above it is
        // refused.
        REFUSE_IF(face > D3DCUBEMAP_FACE_NEGATIVE_Z, D3DERR_INVALIDCALL, UnknownCubeFace, face);
        IDirect3DSurface9* surface = nullptr;
        HRESULT result = cube->GetCubeMapSurface(face, 0, &surface);
        if (result < 0) {
            return result;
        }
        result = device->SetRenderTarget(0, surface);
        // The reference from GetCubeMapSurface is dropped here whether or not SetRenderTarget
        // succeeded.
        surface->Release();
        if (result < 0) {
            return result;
        }
        // When no depth was requested, depth is null and the face is drawn with no depth buffer
        // bound.
        device->SetDepthStencilSurface(depth);
        const D3DVIEWPORT9 viewport{0, 0, desc.Size, desc.Size, 0.0f, 1.0f};
        return device->SetViewport(&viewport);
    }

    HRESULT End(DWORD) override
    {
        REFUSE_IF(cube == nullptr, D3DERR_INVALIDCALL, CubeNotBegun);
        // EndScene's result is returned, but the device is restored and the cube released in
        // either case, so End always leaves the begun state.
        const HRESULT result = device->EndScene();
        RestoreDevice();
        return result;
    }

    // An open scene is ended and the device restored first, because the depth surface about to be
    // released may still be bound. Afterwards, BeginCube with depth is refused until OnResetDevice
    // runs.
    HRESULT OnLostDevice() override
    {
        if (cube != nullptr) {
            device->EndScene();
            RestoreDevice();
        }
        ReleaseAndClear(&depth);
        return D3D_OK;
    }

    HRESULT OnResetDevice() override
    {
        // The surface is created only when requested and still missing, so repeated calls keep the
        // existing one.
        if (!desc.DepthStencil || depth != nullptr) {
            return D3D_OK;
        }
        return device->CreateDepthStencilSurface(desc.Size, desc.Size, desc.DepthStencilFormat, D3DMULTISAMPLE_NONE, 0,
                                                 TRUE, &depth, nullptr);
    }

private:
    ~RenderToEnvMap() override
    {
        // OnLostDevice closes any open scene and releases depth before the device reference is
        // dropped.
        OnLostDevice();
        device->Release();
    }

    void RestoreDevice()
    {
        device->SetRenderTarget(0, savedTarget);
        device->SetDepthStencilSurface(savedDepth);
        device->SetViewport(&savedViewport);
        ReleaseAndClear(&savedTarget);
        ReleaseAndClear(&savedDepth);
        ReleaseAndClear(&cube);
    }

    IDirect3DDevice9* device;
    D3DXRTE_DESC desc;
    IDirect3DSurface9* depth = nullptr;
    IDirect3DCubeTexture9* cube = nullptr;  // set between BeginCube and End
    IDirect3DSurface9* savedTarget = nullptr;
    IDirect3DSurface9* savedDepth = nullptr;
    D3DVIEWPORT9 savedViewport{};
};

}  // namespace

// The out pointer is nulled first, so every failing path after that leaves it null. The size must
// be explicit, and only a single mip level is handled; any other count returns E_NOTIMPL.
HRESULT D3DXCreateRenderToEnvMap(IDirect3DDevice9* device, UINT size, UINT mipLevels, D3DFORMAT format,
                                 BOOL depthStencil, D3DFORMAT depthStencilFormat, ID3DXRenderToEnvMap** renderToEnvMap)
{
    if (renderToEnvMap != nullptr) {
        *renderToEnvMap = nullptr;
    }
    REFUSE_IF(device == nullptr, D3DERR_INVALIDCALL, NoDevice);
    REFUSE_IF(renderToEnvMap == nullptr, D3DERR_INVALIDCALL, NoRendererOut);
    REFUSE_IF(size == 0, D3DERR_INVALIDCALL, CubeSizeZero);
    REFUSE_IF(size == D3DX_DEFAULT, D3DERR_INVALIDCALL, CubeSizeDefault);
    REFUSE_IF(mipLevels != 1, E_NOTIMPL, CubeMipLevelsNotEmulated, mipLevels);
    const D3DXRTE_DESC desc{size, mipLevels, format, depthStencil, depthStencilFormat};
    RenderToEnvMap* renderer = nullptr;
    HRESULT result = OutOfMemoryAs(E_OUTOFMEMORY, [&] {
        renderer = new RenderToEnvMap(device, desc);
        return D3D_OK;
    });
    if (result < 0) {
        return result;
    }
    // The depth surface is made now so BeginCube works at once. If that fails, the only reference
    // is released, which destroys the renderer.
    result = renderer->OnResetDevice();
    if (result < 0) {
        renderer->Release();
        return result;
    }
    *renderToEnvMap = renderer;
    return D3D_OK;
}
