// ID3DXRenderToEnvMap for cube maps: each face is drawn straight into its
// render-target face, with one depth buffer of the renderer's own.
#include "platform/d3dx9/d3dx9.h"
#include "platform/win32/com_object.h"
#include "platform/win32/debug_log.h"
#include "platform/win32/out_of_memory.h"

namespace {

template <typename T>
void ReleaseAndClear(T** object)
{
    if (*object != nullptr) {
        (*object)->Release();
        *object = nullptr;
    }
}

class RenderToEnvMap final : public ComObject<ID3DXRenderToEnvMap> {
public:
    RenderToEnvMap(IDirect3DDevice9* targetDevice, const D3DXRTE_DESC& description)
        : device(targetDevice), desc(description)
    {
        device->AddRef();
    }

    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override
    {
        if (ppDevice == nullptr) {
            return Refuse(D3DERR_INVALIDCALL, __func__, "ppDevice == nullptr");
        }
        device->AddRef();
        *ppDevice = device;
        return D3D_OK;
    }

    HRESULT GetDesc(D3DXRTE_DESC* pDesc) override
    {
        if (pDesc == nullptr) {
            return Refuse(D3DERR_INVALIDCALL, __func__, "pDesc == nullptr");
        }
        *pDesc = desc;
        return D3D_OK;
    }

    HRESULT BeginCube(IDirect3DCubeTexture9* pCubeTex) override
    {
        if (pCubeTex == nullptr || cube != nullptr || (desc.DepthStencil && depth == nullptr)) {
            return Refuse(D3DERR_INVALIDCALL, __func__,
                          "pCubeTex == nullptr || cube != nullptr || (desc.DepthStencil && depth == nullptr)");
        }
        D3DSURFACE_DESC level{};
        HRESULT result = pCubeTex->GetLevelDesc(0, &level);
        if (result < 0) {
            return result;
        }
        if (level.Width != desc.Size || (level.Usage & D3DUSAGE_RENDERTARGET) == 0) {
            return Refuse(D3DERR_INVALIDCALL, __func__,
                          "level.Width != desc.Size || (level.Usage & D3DUSAGE_RENDERTARGET) == 0");
        }
        result = device->GetRenderTarget(0, &savedTarget);
        if (result < 0) {
            return result;
        }
        if (device->GetDepthStencilSurface(&savedDepth) < 0) {
            savedDepth = nullptr;  // the device had none
        }
        device->GetViewport(&savedViewport);
        result = device->BeginScene();
        if (result < 0) {
            ReleaseAndClear(&savedTarget);
            ReleaseAndClear(&savedDepth);
            return result;
        }
        pCubeTex->AddRef();
        cube = pCubeTex;
        return D3D_OK;
    }

    HRESULT Face(D3DCUBEMAP_FACES face, DWORD) override
    {
        if (cube == nullptr || face > D3DCUBEMAP_FACE_NEGATIVE_Z) {
            return Refuse(D3DERR_INVALIDCALL, __func__, "cube == nullptr || face > D3DCUBEMAP_FACE_NEGATIVE_Z");
        }
        IDirect3DSurface9* surface = nullptr;
        HRESULT result = cube->GetCubeMapSurface(face, 0, &surface);
        if (result < 0) {
            return result;
        }
        result = device->SetRenderTarget(0, surface);
        surface->Release();
        if (result < 0) {
            return result;
        }
        device->SetDepthStencilSurface(depth);
        const D3DVIEWPORT9 viewport{0, 0, desc.Size, desc.Size, 0.0f, 1.0f};
        return device->SetViewport(&viewport);
    }

    HRESULT End(DWORD) override
    {
        if (cube == nullptr) {
            return Refuse(D3DERR_INVALIDCALL, __func__, "cube == nullptr");
        }
        const HRESULT result = device->EndScene();
        RestoreDevice();
        return result;
    }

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
        if (!desc.DepthStencil || depth != nullptr) {
            return D3D_OK;
        }
        return device->CreateDepthStencilSurface(desc.Size, desc.Size, desc.DepthStencilFormat, D3DMULTISAMPLE_NONE, 0,
                                                 TRUE, &depth, nullptr);
    }

private:
    ~RenderToEnvMap() override
    {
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

HRESULT D3DXCreateRenderToEnvMap(IDirect3DDevice9* device, UINT size, UINT mipLevels, D3DFORMAT format,
                                 BOOL depthStencil, D3DFORMAT depthStencilFormat, ID3DXRenderToEnvMap** renderToEnvMap)
{
    if (renderToEnvMap != nullptr) {
        *renderToEnvMap = nullptr;
    }
    if (device == nullptr || renderToEnvMap == nullptr || size == 0 || size == D3DX_DEFAULT) {
        return Refuse(D3DERR_INVALIDCALL, __func__,
                      "device == nullptr || renderToEnvMap == nullptr || size == 0 || size == D3DX_DEFAULT");
    }
    if (mipLevels != 1) {
        return Refuse(E_NOTIMPL, __func__, "mipLevels != 1");
    }
    const D3DXRTE_DESC desc{size, mipLevels, format, depthStencil, depthStencilFormat};
    RenderToEnvMap* renderer = nullptr;
    HRESULT result = OutOfMemoryAs(E_OUTOFMEMORY, [&] {
        renderer = new RenderToEnvMap(device, desc);
        return D3D_OK;
    });
    if (result < 0) {
        return result;
    }
    result = renderer->OnResetDevice();
    if (result < 0) {
        renderer->Release();
        return result;
    }
    *renderToEnvMap = renderer;
    return D3D_OK;
}
