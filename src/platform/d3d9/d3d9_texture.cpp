/*
 * Keeps a 2D texture's levels in GL, with an in-memory copy of each level made only when needed
 * through CopyOf. Each level's flags say where its current texels are: inGl means the driver
 * matches the copy, and onlyInGl means no copy exists yet, so the texels must be read back.
 * SetPicture uploads level 0 and marks the lower levels as owed. DeriveOwedSubLevels then builds
 * those levels by box averaging before a lock or in PrepareMipLevels, which uploads every level
 * not yet in GL. LockRect hands out a pointer into a level's copy, and UnlockRect uploads that
 * copy unless the lock was read-only.
 */
#include "platform/d3d9/d3d9_texture.h"

#include <new>

#include "platform/d3d9/d3d9_device.h"
#include "platform/d3d9/d3d9_formats.h"
#include "platform/win32/debug_log.h"

namespace {

// Direct3D 9 locks managed textures, and default-pool ones only when dynamic.
bool Lockable(DWORD usage, D3DPOOL pool)
{
    return pool == D3DPOOL_MANAGED || (usage & D3DUSAGE_DYNAMIC) != 0;
}

// The next smaller level of X8R8G8B8 texels: each averages the 2 x 2 (or 2 x 1) block above it.
void HalveTexels(const uint8_t* source, UINT sourceWidth, UINT sourceHeight, uint8_t* result, UINT width, UINT height)
{
    // A side of 1 is not halved: a 4 x 1 level makes its 2 x 1 level from 2 x 1 blocks, so count
    // is 2.
    const UINT stepX = sourceWidth > 1 ? 2 : 1;
    const UINT stepY = sourceHeight > 1 ? 2 : 1;
    const uint32_t count = stepX * stepY;
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) {
            uint8_t* texel = result + (size_t{y} * width + x) * 4;
            for (int channel = 0; channel < 3; ++channel) {
                uint32_t sum = 0;
                for (UINT dy = 0; dy < stepY; ++dy) {
                    for (UINT dx = 0; dx < stepX; ++dx)
                        sum += source[(size_t{y * stepY + dy} * sourceWidth + x * stepX + dx) * 4 + channel];
                }
                // Adding count / 2 rounds to the nearest value: channels 10 and 13 in a 2 x 1
                // block give (23 + 1) / 2 = 12.
                texel[channel] = static_cast<uint8_t>((sum + count / 2) / count);
            }
            // Only bytes 0 to 2 are averaged; byte 3 of every result texel is written as 0xFF.
            texel[3] = 0xFF;
        }
    }
}

}  // namespace

D3D9Texture::D3D9Texture(D3D9Device* device, UINT width, UINT height, UINT levelCount, DWORD usage,
                         D3DFORMAT texelFormat, D3DPOOL pool)
    : DeviceChild(device, pool == D3DPOOL_DEFAULT),
      format(texelFormat),
      lockable(Lockable(usage, pool)),
      glName(device->Backend().CreateTexture(TextureKind::Texture2D, texelFormat, width, height, levelCount,
                                             lockable ? 1 : levelCount))
{
    try {
        levels.resize(levelCount);
        for (UINT i = 0; i < levelCount; ++i) {
            // Each side halves per level but never drops below 1: width 8 with five levels gives
            // 8, 4, 2, 1, 1.
            const UINT w = width >> i ? width >> i : 1;
            const UINT h = height >> i ? height >> i : 1;
            const GlTarget target{GlTarget::Kind::Texture2D, glName, 0, i, false};
            levels[i].surface =
                std::make_unique<D3D9Surface>(device, this, SurfaceDesc(texelFormat, usage, pool, w, h), target);
            // A lockable texture counts only level 0 as in GL, so its lower levels reach GL
            // through PrepareMipLevels or UnlockRect. A texture that cannot be locked counts every
            // level as in GL.
            levels[i].inGl = !lockable || i == 0;
        }
    } catch (const std::bad_alloc&) {
        // The destructor will not run: give the driver's memory back here.
        device->Backend().DeleteTexture(glName);
        throw;
    }
}

D3D9Texture::~D3D9Texture()
{
    // The device forgets the texture and each level's surface before the GL texture is deleted.
    Device()->Forget(this);
    for (LevelData& level : levels)
        Device()->Forget(level.surface.get());
    Device()->Backend().DeleteTexture(glName);
}

HRESULT D3D9Texture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc)
{
    REFUSE_IF(Level >= levels.size(), D3DERR_INVALIDCALL, LevelOutOfRange, Level, levels.size());
    REFUSE_IF(!pDesc, D3DERR_INVALIDCALL, NoDescriptionOut);
    *pDesc = levels[Level].surface->Desc();
    return D3D_OK;
}

HRESULT D3D9Texture::GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel)
{
    REFUSE_IF(Level >= levels.size(), D3DERR_INVALIDCALL, LevelOutOfRange, Level, levels.size());
    REFUSE_IF(!ppSurfaceLevel, D3DERR_INVALIDCALL, NoSurfaceOut);
    *ppSurfaceLevel = levels[Level].surface.get();
    (*ppSurfaceLevel)->AddRef();
    return D3D_OK;
}

std::vector<uint8_t>& D3D9Texture::CopyOf(size_t index)
{
    LevelData& level = levels[index];
    // An empty vector means there is no copy yet. The copy is zero-filled at width x height x
    // BytesPerTexel and read back from GL only when onlyInGl is set. For example, a 64 x 32 level
    // at 4 bytes a texel needs 8192 bytes.
    if (level.texels.empty()) {
        const D3DSURFACE_DESC& desc = level.surface->Desc();
        level.texels.assign(size_t{desc.Width} * desc.Height * BytesPerTexel(format), 0);
        if (level.onlyInGl)
            Device()->Backend().ReadTextureLevel(glName, static_cast<UINT>(index), format, level.texels.data());
        // From here on the copy holds the level, so later calls return it without another read.
        level.onlyInGl = false;
    }
    return level.texels;
}

void D3D9Texture::SetPicture(const void* texels)
{
    const D3DSURFACE_DESC& desc = levels[0].surface->Desc();
    Device()->Backend().UploadTextureLevel(TextureKind::Texture2D, glName, 0, 0, format, desc.Width, desc.Height,
                                           texels);
    // Dropping the old copy makes CopyOf read level 0 back from GL the next time a copy is needed.
    levels[0].texels = {};
    levels[0].inGl = true;
    levels[0].onlyInGl = true;
    // A texture with a single level owes no lower levels.
    subLevelsOwed = levels.size() > 1;
}

void D3D9Texture::DeriveOwedSubLevels()
{
    if (!subLevelsOwed)
        return;
    for (size_t i = 1; i < levels.size(); ++i) {
        const D3DSURFACE_DESC& above = levels[i - 1].surface->Desc();
        const D3DSURFACE_DESC& desc = levels[i].surface->Desc();
        // Each level is averaged from the one just built above it, so level 2 is made from level
        // 1's new copy. CopyOf(i) makes the copy it writes into when there is none yet.
        HalveTexels(CopyOf(i - 1).data(), above.Width, above.Height, CopyOf(i).data(), desc.Width, desc.Height);
        // The derived level now differs from what GL holds, so PrepareMipLevels uploads it later.
        levels[i].inGl = false;
    }
    // Cleared last: a copy that cannot be made on the way leaves them owed.
    subLevelsOwed = false;
}

// Levels are uploaded in order. If memory runs out partway, the levels already sent keep inGl set,
// so the next call resumes with the levels still missing.
HRESULT D3D9Texture::PrepareMipLevels()
{
    try {
        DeriveOwedSubLevels();
        for (size_t i = 0; i < levels.size(); ++i) {
            LevelData& level = levels[i];
            if (level.inGl)
                continue;
            const D3DSURFACE_DESC& desc = level.surface->Desc();
            Device()->Backend().UploadTextureLevel(TextureKind::Texture2D, glName, 0, static_cast<UINT>(i), format,
                                                   desc.Width, desc.Height, CopyOf(i).data());
            level.inGl = true;
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

void D3D9Texture::SampleFromLevel(DWORD level)
{
    // The level is clamped to the last one, so with 3 levels a request for 5 samples from level 2.
    // The backend is called only when the clamped level changes.
    const DWORD last = static_cast<DWORD>(levels.size() - 1);
    level = level < last ? level : last;
    if (level == firstSampledLevel)
        return;
    Device()->Backend().SetFirstSampledLevel(TextureKind::Texture2D, glName, level);
    firstSampledLevel = level;
}

HRESULT D3D9Texture::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags)
{
    REFUSE_IF(Level >= levels.size(), D3DERR_INVALIDCALL, LevelOutOfRange, Level, levels.size());
    REFUSE_IF(!pLockedRect, D3DERR_INVALIDCALL, NoLockOut);
    LevelData& level = levels[Level];
    REFUSE_IF(!lockable, D3DERR_INVALIDCALL, TextureNotLockable);
    REFUSE_IF(level.locked, D3DERR_INVALIDCALL, AlreadyLocked, Level);
    try {
        DeriveOwedSubLevels();
        // The owed levels are derived and this level's copy is made before a pointer into the copy
        // is handed out.
        CopyOf(Level);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    const D3DSURFACE_DESC& desc = level.surface->Desc();
    RECT rect{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
    if (pRect) {
        // The rect must lie inside the level and have a positive size. Right and bottom are
        // exclusive, so a 16-wide level accepts right values up to 16.
        REFUSE_IF(pRect->left < 0, D3DERR_INVALIDCALL, LockRectOutside, pRect->left);
        REFUSE_IF(pRect->top < 0, D3DERR_INVALIDCALL, LockRectOutside, pRect->top);
        REFUSE_IF(pRect->left >= pRect->right, D3DERR_INVALIDCALL, LockRectEmpty, pRect->left, pRect->right);
        REFUSE_IF(pRect->top >= pRect->bottom, D3DERR_INVALIDCALL, LockRectEmpty, pRect->top, pRect->bottom);
        REFUSE_IF(pRect->right > rect.right, D3DERR_INVALIDCALL, LockRectOutside, pRect->right, rect.right);
        REFUSE_IF(pRect->bottom > rect.bottom, D3DERR_INVALIDCALL, LockRectOutside, pRect->bottom, rect.bottom);
        rect = *pRect;
    }
    const UINT texelBytes = BytesPerTexel(format);
    // Rows are packed tightly in the copy: 64 texels at 4 bytes give a pitch of 256, and pBits
    // points at the rect's top-left texel.
    const INT pitch = static_cast<INT>(desc.Width * texelBytes);
    pLockedRect->Pitch = pitch;
    pLockedRect->pBits =
        level.texels.data() + static_cast<size_t>(rect.top) * pitch + static_cast<size_t>(rect.left) * texelBytes;
    level.locked = true;
    // A read-only lock skips the upload in UnlockRect.
    level.readOnly = (Flags & D3DLOCK_READONLY) != 0;
    return D3D_OK;
}

HRESULT D3D9Texture::UnlockRect(UINT Level)
{
    REFUSE_IF(Level >= levels.size(), D3DERR_INVALIDCALL, LevelOutOfRange, Level, levels.size());
    REFUSE_IF(!levels[Level].locked, D3DERR_INVALIDCALL, NotLocked, Level);
    LevelData& level = levels[Level];
    level.locked = false;
    // Every write lock uploads the whole level, not just the rect that was locked.
    if (!level.readOnly) {
        const D3DSURFACE_DESC& desc = level.surface->Desc();
        Device()->Backend().UploadTextureLevel(TextureKind::Texture2D, glName, 0, Level, format, desc.Width,
                                               desc.Height, level.texels.data());
        level.inGl = true;
    }
    return D3D_OK;
}
