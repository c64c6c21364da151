#include "platform/d3d9/d3d9_cube_texture.h"

#include "platform/d3d9/d3d9_device.h"
#include "platform/win32/debug_log.h"

D3D9CubeTexture::D3D9CubeTexture(D3D9Device* device, UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format,
                                 D3DPOOL pool)
    : DeviceChild(device, pool == D3DPOOL_DEFAULT),
      levels_(levels),
      glName_(device->Backend().CreateTexture(TextureKind::Cube, format, edgeLength, edgeLength, levels, levels))
{
    for (unsigned face = 0; face < 6; ++face) {
        for (UINT level = 0; level < levels; ++level) {
            const UINT size = edgeLength >> level ? edgeLength >> level : 1;
            const GlTarget target{GlTarget::Kind::CubeFace, glName_, face, level, false};
            surfaces_.push_back(
                std::make_unique<D3D9Surface>(device, this, SurfaceDesc(format, usage, pool, size, size), target));
        }
    }
}

D3D9CubeTexture::~D3D9CubeTexture()
{
    Device()->Forget(this);
    for (auto& surface : surfaces_)
        Device()->Forget(surface.get());
    Device()->Backend().DeleteTexture(glName_);
}

HRESULT D3D9CubeTexture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc)
{
    if (Level >= levels_ || !pDesc)
        return Refuse(D3DERR_INVALIDCALL, __func__, "Level >= levels_ || !pDesc");
    *pDesc = surfaces_[Level]->Desc();
    return D3D_OK;
}

HRESULT D3D9CubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level, IDirect3DSurface9** ppCubeMapSurface)
{
    if (FaceType > D3DCUBEMAP_FACE_NEGATIVE_Z || Level >= levels_ || !ppCubeMapSurface)
        return Refuse(D3DERR_INVALIDCALL, __func__,
                      "FaceType > D3DCUBEMAP_FACE_NEGATIVE_Z || Level >= levels_ || !ppCubeMapSurface");
    *ppCubeMapSurface = surfaces_[FaceType * levels_ + Level].get();
    (*ppCubeMapSurface)->AddRef();
    return D3D_OK;
}
