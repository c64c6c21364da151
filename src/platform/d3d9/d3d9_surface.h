// IDirect3DSurface9: a level of a texture, a face of a cube texture, the
// device's back buffer or depth surface (all sharing their container's
// reference count, as in Direct3D 9), or a depth surface of its own.
#pragma once

#include "platform/d3d9/d3d9_device_child.h"
#include "platform/d3d9/gl_backend.h"

class D3D9Surface final : public IDirect3DSurface9 {
public:
    // A surface inside a texture: references go to the container.
    D3D9Surface(D3D9Device* device, IDirect3DResource9* container, const D3DSURFACE_DESC& desc, const GlTarget& target);
    // One of the device's own surfaces: references go to the device.
    D3D9Surface(D3D9Device* device, const D3DSURFACE_DESC& desc, const GlTarget& target);

    ULONG AddRef() override;
    ULONG Release() override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override;

    D3D9Device* Device() const { return device_; }
    const D3DSURFACE_DESC& Desc() const { return desc_; }
    const GlTarget& Target() const { return target_; }
    // The device's own surfaces move between the window's buffers and renderbuffers.
    void Retarget(const GlTarget& target) { target_ = target; }
    // References the application holds on one of the device's own surfaces.
    ULONG HeldByApplication() const { return held_; }
    // The object the application knows this surface by.
    IDirect3DSurface9* Public();

private:
    D3D9Device* device_;
    IDirect3DResource9* container_;
    D3DSURFACE_DESC desc_;
    GlTarget target_;
    ULONG held_ = 0;
};

// A depth surface made by CreateDepthStencilSurface, with its own count.
class D3D9DepthSurface final : public ComObject<IDirect3DSurface9>, public DeviceChild {
public:
    D3D9DepthSurface(D3D9Device* device, UINT width, UINT height, D3DFORMAT format);
    ~D3D9DepthSurface() override;

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override { return surface_.GetDesc(pDesc); }

    D3D9Surface* Surface() { return &surface_; }

private:
    D3D9Surface surface_;  // describes the renderbuffer; its references are never used
};

D3DSURFACE_DESC SurfaceDesc(D3DFORMAT format, DWORD usage, D3DPOOL pool, UINT width, UINT height);
