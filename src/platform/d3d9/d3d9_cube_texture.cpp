/*
 * Builds a Direct3D 9 cube texture on one GL cube texture made by the device's backend, plus one
 * D3D9Surface for every face and mip level, all aimed at that GL texture. The surfaces sit in one
 * face-major vector, so every query indexes face * levels + level. Destruction tells the device to
 * forget the texture and each surface before the GL texture is deleted.
 */
#include "platform/d3d9/d3d9_cube_texture.h"

#include "platform/d3d9/d3d9_device.h"
#include "platform/win32/debug_log.h"

D3D9CubeTexture::D3D9CubeTexture(D3D9Device* device, UINT edgeLength, UINT levelCount, DWORD usage, D3DFORMAT format,
                                 D3DPOOL pool)
    : DeviceChild(device, pool == D3DPOOL_DEFAULT),
      levels(levelCount),
      glName(device->Backend().CreateTexture(TextureKind::Cube, format, edgeLength, edgeLength, levelCount, levelCount))
{
    for (unsigned face = 0; face < 6; ++face) {
        for (UINT level = 0; level < levelCount; ++level) {
            // Each level halves the edge but never drops below 1: with edgeLength 5, level 2 gives
            // 5 >> 2 = 1 and level 3 gives 0, so it becomes 1.
            const UINT size = edgeLength >> level ? edgeLength >> level : 1;
            const GlTarget target{GlTarget::Kind::CubeFace, glName, face, level, false};
            surfaces.push_back(
                std::make_unique<D3D9Surface>(device, this, SurfaceDesc(format, usage, pool, size, size), target));
        }
    }
}

D3D9CubeTexture::~D3D9CubeTexture()
{
    Device()->Forget(this);
    for (auto& surface : surfaces)
        Device()->Forget(surface.get());
    Device()->Backend().DeleteTexture(glName);
}

HRESULT D3D9CubeTexture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc)
{
    // Every face has the same mip chain, so the face-0 surface at this level describes all six
    // faces.
    REFUSE_IF(Level >= levels, D3DERR_INVALIDCALL, LevelOutOfRange, Level, levels);
    REFUSE_IF(!pDesc, D3DERR_INVALIDCALL, NoDescriptionOut);
    *pDesc = surfaces[Level]->Desc();
    return D3D_OK;
}

HRESULT D3D9CubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level, IDirect3DSurface9** ppCubeMapSurface)
{
    REFUSE_IF(FaceType > D3DCUBEMAP_FACE_NEGATIVE_Z, D3DERR_INVALIDCALL, UnknownCubeFace, FaceType);
    REFUSE_IF(Level >= levels, D3DERR_INVALIDCALL, LevelOutOfRange, Level, levels);
    // FaceType is at most D3DCUBEMAP_FACE_NEGATIVE_Z, so with levels 3, face 2 at level 1 reads
    // surfaces[2 * 3 + 1] = surfaces[7]; the caller gets its own reference.
    REFUSE_IF(!ppCubeMapSurface, D3DERR_INVALIDCALL, NoSurfaceOut);
    *ppCubeMapSurface = surfaces[FaceType * levels + Level].get();
    (*ppCubeMapSurface)->AddRef();
    return D3D_OK;
}
