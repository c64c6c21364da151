/*
 * Builds surface descriptions and gives surfaces Direct3D 9's reference counting. A surface inside
 * a container forwards AddRef and Release to that container. One of the device's own surfaces
 * forwards them to the device and counts the application's references in `held`. A depth surface
 * made on its own wraps a D3D9Surface whose container is itself, creates its renderbuffer when
 * built and deletes it when destroyed.
 */
#include "platform/d3d9/d3d9_surface.h"

#include "platform/d3d9/d3d9_device.h"
#include "platform/win32/debug_log.h"

D3DSURFACE_DESC SurfaceDesc(D3DFORMAT format, DWORD usage, D3DPOOL pool, UINT width, UINT height)
{
    // Value-initialising zeroes every field not set below, such as MultiSampleQuality.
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

D3D9Surface::D3D9Surface(D3D9Device* device, IDirect3DResource9* parent, const D3DSURFACE_DESC& description,
                         const GlTarget& glTarget)
    : owner(device), container(parent), desc(description), target(glTarget)
{}

D3D9Surface::D3D9Surface(D3D9Device* device, const D3DSURFACE_DESC& description, const GlTarget& glTarget)
    : owner(device), container(nullptr), desc(description), target(glTarget)
{}

ULONG D3D9Surface::AddRef()
{
    if (container)
        return container->AddRef();
    // The count lets Release refuse to drop the device below what the application took.
    ++held;
    return owner->AddRef();
}

ULONG D3D9Surface::Release()
{
    if (container)
        return container->Release();
    if (held == 0) {
        // The application's count is wrong; the device keeps its own reference
        // rather than be destroyed under the application's other pointers.
        LogLine(LogLevel::Always, "Release: a device surface released more often than it was taken");
        // The device is not released, and 0 is returned.
        return 0;
    }
    --held;
    return owner->Release();
}

IDirect3DSurface9* D3D9Surface::Public()
{
    // A depth surface of its own wraps this one.
    if (container && container->GetType() == D3DRTYPE_SURFACE)
        return static_cast<IDirect3DSurface9*>(container);
    return this;
}

HRESULT D3D9Surface::GetDesc(D3DSURFACE_DESC* pDesc)
{
    REFUSE_IF(!pDesc, D3DERR_INVALIDCALL, NoDescriptionOut);
    *pDesc = desc;
    return D3D_OK;
}

D3D9DepthSurface::D3D9DepthSurface(D3D9Device* device, UINT width, UINT height, D3DFORMAT format)
    : DeviceChild(device, true),
      surface(device, this, SurfaceDesc(format, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, width, height),
              GlTarget{GlTarget::Kind::Renderbuffer, device->Backend().CreateRenderbuffer(format, width, height), 0, 0,
                       format == D3DFMT_D24S8})
{}

D3D9DepthSurface::~D3D9DepthSurface()
{
    // The device is told to drop the wrapped surface before its renderbuffer is deleted.
    Device()->Forget(&surface);
    Device()->Backend().DeleteRenderbuffer(surface.Target().name);
}
