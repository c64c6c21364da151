/*
 * Passes test requests to the device only when the interface is this library's D3D9Device. Any
 * other device is ignored, or answered with D3DERR_INVALIDCALL.
 */
#include "platform/d3d9/d3d9_test_hooks.h"

#include "platform/d3d9/d3d9_device.h"

void D3D9TestForceDeviceLoss(IDirect3DDevice9* device)
{
    if (auto* own = dynamic_cast<D3D9Device*>(device))
        own->ForceLoss();
}

HRESULT D3D9TestReadPixels(IDirect3DDevice9* device, IDirect3DSurface9* surface, const RECT& rect,
                           std::vector<D3DCOLOR>* pixels)
{
    auto* own = dynamic_cast<D3D9Device*>(device);
    if (!own || !pixels || rect.right <= rect.left || rect.bottom <= rect.top)
        return D3DERR_INVALIDCALL;
    // The buffer is sized width times height and zeroed before the read, so a 4 x 3 rect gets 12
    // values.
    pixels->assign(static_cast<size_t>(rect.right - rect.left) * static_cast<size_t>(rect.bottom - rect.top), 0);
    return own->ReadPixels(surface, rect, pixels->data());
}

uint64_t D3D9TestGlCallCount()
{
    return GlBackend::CallCount();
}
