// IDirect3DSurface9: a level of a texture, a face of a cube texture, the
// device's back buffer or depth surface (all sharing their container's
// reference count, as in Direct3D 9), or a depth surface of its own.
#pragma once

#include "platform/d3d9/d3d9_device_child.h"
#include "platform/d3d9/gl_backend.h"

class D3D9Surface final : public IDirect3DSurface9 {
public:
    // A surface inside a texture: references go to the container, `parent`.
    D3D9Surface(D3D9Device* device, IDirect3DResource9* parent, const D3DSURFACE_DESC& description,
                const GlTarget& glTarget);
    // One of the device's own surfaces: references go to the device.
    D3D9Surface(D3D9Device* device, const D3DSURFACE_DESC& description, const GlTarget& glTarget);

    ULONG AddRef() override;
    ULONG Release() override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override;

    D3D9Device* Device() const { return owner; }
    const D3DSURFACE_DESC& Desc() const { return desc; }
    const GlTarget& Target() const { return target; }
    // The device's own surfaces move between the window's buffers and renderbuffers.
    void Retarget(const GlTarget& glTarget) { target = glTarget; }
    // References the application holds on one of the device's own surfaces.
    ULONG HeldByApplication() const { return held; }
    // The object the application knows this surface by.
    IDirect3DSurface9* Public();

private:
    D3D9Device* owner;
    IDirect3DResource9* container;
    D3DSURFACE_DESC desc;
    GlTarget target;
    ULONG held = 0;
};

// A depth surface made by CreateDepthStencilSurface, with its own count.
class D3D9DepthSurface final : public ComObject<IDirect3DSurface9>, public DeviceChild {
public:
    D3D9DepthSurface(D3D9Device* device, UINT width, UINT height, D3DFORMAT format);
    ~D3D9DepthSurface() override;

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override { return surface.GetDesc(pDesc); }

    D3D9Surface* Surface() { return &surface; }

private:
    D3D9Surface surface;  // describes the renderbuffer; its references are never used
};

D3DSURFACE_DESC SurfaceDesc(D3DFORMAT format, DWORD usage, D3DPOOL pool, UINT width, UINT height);
