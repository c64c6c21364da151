// D3DXCreateCubeTexture: D3DX's checks and defaults in front of the device's CreateCubeTexture.
#include "platform/d3dx9/d3dx9.h"
#include "platform/win32/debug_log.h"

namespace {

// Size used when the caller passes D3DX_DEFAULT.
constexpr UINT kDefaultCubeSize = 256;

}  // namespace

HRESULT D3DXCreateCubeTexture(IDirect3DDevice9* device, UINT size, UINT mipLevels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DCubeTexture9** cubeTexture)
{
    // Cleared first so that each early return below leaves the caller's pointer null.
    if (cubeTexture != nullptr) {
        *cubeTexture = nullptr;
    }
    REFUSE_IF(device == nullptr, D3DERR_INVALIDCALL, NoDevice);
    REFUSE_IF(cubeTexture == nullptr, D3DERR_INVALIDCALL, NoCubeTextureOut);
    REFUSE_IF(size == 0, D3DERR_INVALIDCALL, CubeSizeZero);
    D3DCAPS9 caps{};
    const HRESULT capsResult = device->GetDeviceCaps(&caps);
    if (capsResult < 0) {
        return capsResult;
    }
    REFUSE_IF((caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP) == 0, D3DERR_NOTAVAILABLE, NoCubeTextures, caps.TextureCaps);
    if (size == D3DX_DEFAULT) {
        size = kDefaultCubeSize;
    }
    // Devices that need power-of-two cube sizes get the size rounded up, so 300 becomes 512; the
    // 0x80000000 cap stops the doubling from overflowing.
    if ((caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP_POW2) != 0) {
        UINT power = 1;
        while (power < size && power < 0x80000000u) {
            power *= 2;
        }
        size = power;
    }
    // The size is then halved until it fits MaxTextureWidth, and 0 is read as no limit: 3000 with
    // a 2048 limit and no power-of-two rule becomes 1500.
    while (caps.MaxTextureWidth > 0 && size > caps.MaxTextureWidth) {
        size /= 2;
    }
    if (mipLevels == D3DX_DEFAULT) {
        mipLevels = 0;  // the whole chain
    }
    return device->CreateCubeTexture(size, mipLevels, usage, format, pool, cubeTexture, nullptr);
}
