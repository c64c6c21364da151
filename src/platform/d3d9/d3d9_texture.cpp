#include "platform/d3d9/d3d9_texture.h"

#include "platform/d3d9/d3d9_device.h"
#include "platform/d3d9/d3d9_formats.h"
#include "platform/win32/debug_log.h"

D3D9Texture::D3D9Texture(D3D9Device* device, UINT width, UINT height, UINT levelCount, DWORD usage,
                         D3DFORMAT texelFormat, D3DPOOL pool)
    : DeviceChild(device, pool == D3DPOOL_DEFAULT),
      format(texelFormat),
      glName(device->Backend().CreateTexture(TextureKind::Texture2D, texelFormat, width, height, levelCount))
{
    // Direct3D 9 locks managed textures, and default-pool ones only when dynamic.
    const bool lockable = pool == D3DPOOL_MANAGED || (usage & D3DUSAGE_DYNAMIC) != 0;
    try {
        levels.resize(levelCount);
        for (UINT i = 0; i < levelCount; ++i) {
            const UINT w = width >> i ? width >> i : 1;
            const UINT h = height >> i ? height >> i : 1;
            const GlTarget target{GlTarget::Kind::Texture2D, glName, 0, i, false};
            levels[i].surface =
                std::make_unique<D3D9Surface>(device, this, SurfaceDesc(texelFormat, usage, pool, w, h), target);
            if (lockable)
                levels[i].texels.assign(static_cast<size_t>(w) * h * BytesPerTexel(texelFormat), 0);
        }
    } catch (const std::bad_alloc&) {
        // The destructor will not run: give the driver's memory back here.
        device->Backend().DeleteTexture(glName);
        throw;
    }
}

D3D9Texture::~D3D9Texture()
{
    Device()->Forget(this);
    for (LevelData& level : levels)
        Device()->Forget(level.surface.get());
    Device()->Backend().DeleteTexture(glName);
}

HRESULT D3D9Texture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc)
{
    if (Level >= levels.size() || !pDesc)
        return Refuse(D3DERR_INVALIDCALL, __func__, "Level >= levels.size() || !pDesc");
    *pDesc = levels[Level].surface->Desc();
    return D3D_OK;
}

HRESULT D3D9Texture::GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel)
{
    if (Level >= levels.size() || !ppSurfaceLevel)
        return Refuse(D3DERR_INVALIDCALL, __func__, "Level >= levels.size() || !ppSurfaceLevel");
    *ppSurfaceLevel = levels[Level].surface.get();
    (*ppSurfaceLevel)->AddRef();
    return D3D_OK;
}

HRESULT D3D9Texture::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags)
{
    if (Level >= levels.size() || !pLockedRect)
        return Refuse(D3DERR_INVALIDCALL, __func__, "Level >= levels.size() || !pLockedRect");
    LevelData& level = levels[Level];
    if (level.texels.empty() || level.locked)
        return Refuse(D3DERR_INVALIDCALL, __func__, "level.texels.empty() || level.locked");
    const D3DSURFACE_DESC& desc = level.surface->Desc();
    RECT rect{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
    if (pRect) {
        if (pRect->left < 0 || pRect->top < 0 || pRect->left >= pRect->right || pRect->top >= pRect->bottom ||
            pRect->right > rect.right || pRect->bottom > rect.bottom)
            return Refuse(D3DERR_INVALIDCALL, __func__,
                          "pRect->left < 0 || pRect->top < 0 || pRect->left >= pRect->right || pRect->top >= "
                          "pRect->bottom || pRect->right > rect.right || pRect->bottom > rect.bottom");
        rect = *pRect;
    }
    const UINT texelBytes = BytesPerTexel(format);
    const INT pitch = static_cast<INT>(desc.Width * texelBytes);
    pLockedRect->Pitch = pitch;
    pLockedRect->pBits =
        level.texels.data() + static_cast<size_t>(rect.top) * pitch + static_cast<size_t>(rect.left) * texelBytes;
    level.locked = true;
    level.readOnly = (Flags & D3DLOCK_READONLY) != 0;
    return D3D_OK;
}

HRESULT D3D9Texture::UnlockRect(UINT Level)
{
    if (Level >= levels.size() || !levels[Level].locked)
        return Refuse(D3DERR_INVALIDCALL, __func__, "Level >= levels.size() || !levels[Level].locked");
    LevelData& level = levels[Level];
    level.locked = false;
    if (!level.readOnly) {
        const D3DSURFACE_DESC& desc = level.surface->Desc();
        Device()->Backend().UploadTextureLevel(TextureKind::Texture2D, glName, 0, Level, format, desc.Width,
                                               desc.Height, level.texels.data());
    }
    return D3D_OK;
}
