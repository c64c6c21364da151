// IDirect3DTexture9: a 2D texture with its mip chain. Managed and dynamic
// textures can be locked: a level's copy in memory is made when first needed,
// read back from the driver when that holds the only texels. Render-target
// textures live only in GL.
#pragma once

#include <memory>
#include <vector>

#include "platform/d3d9/d3d9_device_child.h"
#include "platform/d3d9/d3d9_surface.h"

class D3D9Texture final : public ComObject<IDirect3DTexture9>, public DeviceChild {
public:
    // Arguments are checked by the device.
    D3D9Texture(D3D9Device* device, UINT width, UINT height, UINT levelCount, DWORD usage, D3DFORMAT texelFormat,
                D3DPOOL pool);
    ~D3D9Texture() override;

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(levels.size()); }
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
    HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) override;
    HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect(UINT Level) override;

    unsigned GlName() const { return glName; }

    // A picture loader's level 0, X8R8G8B8, handed to the driver with no copy
    // kept, and its promise that each level below is the 2 x 2 box average of
    // the one above. Copies and lower levels are made only when a level is
    // locked or the texture is sampled with a mip filter, which the pictures
    // on the walls never are.
    void SetPicture(const void* texels);
    // Before a draw samples it with a mip filter: the lockable levels below
    // the first reach GL only then (or when unlocked). E_OUTOFMEMORY when
    // their copies cannot be made.
    HRESULT PrepareMipLevels();
    // Draws sample from `level` down (the last level where there are fewer).
    void SampleFromLevel(DWORD level);

private:
    struct LevelData {
        std::unique_ptr<D3D9Surface> surface;
        std::vector<uint8_t> texels;  // the copy, made when first needed
        bool locked = false;
        bool readOnly = false;
        bool inGl = false;      // the driver holds the texels as the copy has them
        bool onlyInGl = false;  // the driver holds the only texels: no copy yet
    };

    void DeriveOwedSubLevels();
    // The level's copy in memory, read back from the driver or cleared when there is none yet.
    std::vector<uint8_t>& CopyOf(size_t level);

    D3DFORMAT format;
    bool lockable;
    unsigned glName;
    std::vector<LevelData> levels;
    bool subLevelsOwed = false;
    DWORD firstSampledLevel = 0;
};
