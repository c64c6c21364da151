/*
 * Creates a one-level A8R8G8B8 managed texture and copies a row-major texel list into it,
 * returning null when creation fails.
 */
#include "d3d9_test_support.h"

IDirect3DTexture9* MakeTexture(IDirect3DDevice9* device, UINT width, UINT height, const std::vector<D3DCOLOR>& texels)
{
    IDirect3DTexture9* texture = nullptr;
    if (device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr) != D3D_OK)
        return nullptr;
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
            static_cast<D3DCOLOR*>(locked.pBits)[y * (locked.Pitch / 4) + x] = texels[y * width + x];
    texture->UnlockRect(0);
    return texture;
}
