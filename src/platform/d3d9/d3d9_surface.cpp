#include "platform/d3d9/d3d9_surface.h"

#include "platform/d3d9/d3d9_device.h"
#include "platform/win32/debug_log.h"

D3DSURFACE_DESC SurfaceDesc(D3DFORMAT format, DWORD usage, D3DPOOL pool, UINT width, UINT height)
{
    D3DSURFACE_DESC desc{};
    desc.Format = format;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = usage;
    desc.Pool = pool;
    desc.MultiSampleType = D3DMULTISAMPLE_NONE;
    desc.Width = width;
    desc.Height = height;
    return desc;
}

D3D9Surface::D3D9Surface(D3D9Device* device, IDirect3DResource9* container, const D3DSURFACE_DESC& desc,
                         const GlTarget& target)
    : device_(device), container_(container), desc_(desc), target_(target)
{}

D3D9Surface::D3D9Surface(D3D9Device* device, const D3DSURFACE_DESC& desc, const GlTarget& target)
    : device_(device), container_(nullptr), desc_(desc), target_(target)
{}

ULONG D3D9Surface::AddRef()
{
    if (container_)
        return container_->AddRef();
    ++held_;
    return device_->AddRef();
}

ULONG D3D9Surface::Release()
{
    if (container_)
        return container_->Release();
    if (held_ == 0)
        return 0;
    --held_;
    return device_->Release();
}

IDirect3DSurface9* D3D9Surface::Public()
{
    // A depth surface of its own wraps this one.
    if (container_ && container_->GetType() == D3DRTYPE_SURFACE)
        return static_cast<IDirect3DSurface9*>(container_);
    return this;
}

HRESULT D3D9Surface::GetDesc(D3DSURFACE_DESC* pDesc)
{
    if (!pDesc)
        return Refuse(D3DERR_INVALIDCALL, __func__, "!pDesc");
    *pDesc = desc_;
    return D3D_OK;
}

D3D9DepthSurface::D3D9DepthSurface(D3D9Device* device, UINT width, UINT height, D3DFORMAT format)
    : DeviceChild(device, true),
      surface_(device, this, SurfaceDesc(format, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, width, height),
               GlTarget{GlTarget::Kind::Renderbuffer, device->Backend().CreateRenderbuffer(format, width, height), 0, 0,
                        format == D3DFMT_D24S8})
{}

D3D9DepthSurface::~D3D9DepthSurface()
{
    Device()->Forget(&surface_);
    Device()->Backend().DeleteRenderbuffer(surface_.Target().name);
}
