// Hooks for tests of the device and of the layers above it: what a test
// cannot make the platform do on demand (lose the device), and a way to look
// at what was drawn and at how much OpenGL work a frame costs.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d9/d3d9.h"

// Marks the device lost as if the platform had taken its surface away:
// TestCooperativeLevel answers D3DERR_DEVICELOST until the next
// TestCooperativeLevel after this call, then D3DERR_DEVICENOTRESET until Reset.
void D3D9TestForceDeviceLoss(IDirect3DDevice9* device);

// Reads a rectangle of a render target (the back buffer, or a face of a
// render-target cube texture) as D3DCOLOR values, row 0 at the top as
// Direct3D addresses it. Returns D3DERR_INVALIDCALL for a surface that is not
// a render target of this device or a rectangle outside it.
HRESULT D3D9TestReadPixels(IDirect3DDevice9* device, IDirect3DSurface9* surface, const RECT& rect,
                           std::vector<D3DCOLOR>* pixels);

// Number of OpenGL calls made by this process so far.
uint64_t D3D9TestGlCallCount();
