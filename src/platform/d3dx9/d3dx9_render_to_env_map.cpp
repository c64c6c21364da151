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
    RenderToEnvMap(IDirect3DDevice9* device, const D3DXRTE_DESC& desc) : device_(device), desc_(desc)
    {
        device_->AddRef();
    }

    HRESULT GetDevice(IDirect3DDevice9** device) override
    {
        if (device == nullptr) {
            return Refuse(D3DERR_INVALIDCALL, __func__, "device == nullptr");
        }
        device_->AddRef();
        *device = device_;
        return D3D_OK;
    }

    HRESULT GetDesc(D3DXRTE_DESC* desc) override
    {
        if (desc == nullptr) {
            return Refuse(D3DERR_INVALIDCALL, __func__, "desc == nullptr");
        }
        *desc = desc_;
        return D3D_OK;
    }

    HRESULT BeginCube(IDirect3DCubeTexture9* cube) override
    {
        if (cube == nullptr || cube_ != nullptr || (desc_.DepthStencil && depth_ == nullptr)) {
            return Refuse(D3DERR_INVALIDCALL, __func__,
                          "cube == nullptr || cube_ != nullptr || (desc_.DepthStencil && depth_ == nullptr)");
        }
        D3DSURFACE_DESC level{};
        HRESULT result = cube->GetLevelDesc(0, &level);
        if (result < 0) {
            return result;
        }
        if (level.Width != desc_.Size || (level.Usage & D3DUSAGE_RENDERTARGET) == 0) {
            return Refuse(D3DERR_INVALIDCALL, __func__,
                          "level.Width != desc_.Size || (level.Usage & D3DUSAGE_RENDERTARGET) == 0");
        }
        result = device_->GetRenderTarget(0, &savedTarget_);
        if (result < 0) {
            return result;
        }
        if (device_->GetDepthStencilSurface(&savedDepth_) < 0) {
            savedDepth_ = nullptr;  // the device had none
        }
        device_->GetViewport(&savedViewport_);
        result = device_->BeginScene();
        if (result < 0) {
            ReleaseAndClear(&savedTarget_);
            ReleaseAndClear(&savedDepth_);
            return result;
        }
        cube->AddRef();
        cube_ = cube;
        return D3D_OK;
    }

    HRESULT Face(D3DCUBEMAP_FACES face, DWORD) override
    {
        if (cube_ == nullptr || face > D3DCUBEMAP_FACE_NEGATIVE_Z) {
            return Refuse(D3DERR_INVALIDCALL, __func__, "cube_ == nullptr || face > D3DCUBEMAP_FACE_NEGATIVE_Z");
        }
        IDirect3DSurface9* surface = nullptr;
        HRESULT result = cube_->GetCubeMapSurface(face, 0, &surface);
        if (result < 0) {
            return result;
        }
        result = device_->SetRenderTarget(0, surface);
        surface->Release();
        if (result < 0) {
            return result;
        }
        device_->SetDepthStencilSurface(depth_);
        const D3DVIEWPORT9 viewport{0, 0, desc_.Size, desc_.Size, 0.0f, 1.0f};
        return device_->SetViewport(&viewport);
    }

    HRESULT End(DWORD) override
    {
        if (cube_ == nullptr) {
            return Refuse(D3DERR_INVALIDCALL, __func__, "cube_ == nullptr");
        }
        const HRESULT result = device_->EndScene();
        RestoreDevice();
        return result;
    }

    HRESULT OnLostDevice() override
    {
        if (cube_ != nullptr) {
            device_->EndScene();
            RestoreDevice();
        }
        ReleaseAndClear(&depth_);
        return D3D_OK;
    }

    HRESULT OnResetDevice() override
    {
        if (!desc_.DepthStencil || depth_ != nullptr) {
            return D3D_OK;
        }
        return device_->CreateDepthStencilSurface(desc_.Size, desc_.Size, desc_.DepthStencilFormat, D3DMULTISAMPLE_NONE,
                                                  0, TRUE, &depth_, nullptr);
    }

private:
    ~RenderToEnvMap() override
    {
        OnLostDevice();
        device_->Release();
    }

    void RestoreDevice()
    {
        device_->SetRenderTarget(0, savedTarget_);
        device_->SetDepthStencilSurface(savedDepth_);
        device_->SetViewport(&savedViewport_);
        ReleaseAndClear(&savedTarget_);
        ReleaseAndClear(&savedDepth_);
        ReleaseAndClear(&cube_);
    }

    IDirect3DDevice9* device_;
    D3DXRTE_DESC desc_;
    IDirect3DSurface9* depth_ = nullptr;
    IDirect3DCubeTexture9* cube_ = nullptr;  // set between BeginCube and End
    IDirect3DSurface9* savedTarget_ = nullptr;
    IDirect3DSurface9* savedDepth_ = nullptr;
    D3DVIEWPORT9 savedViewport_{};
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
