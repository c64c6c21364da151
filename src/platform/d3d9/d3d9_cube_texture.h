// IDirect3DCubeTexture9: six square faces with their mip chains, in
// Direct3D's face order and orientation (GL's cube faces share both, so a
// direction samples the same texel of the same memory in both APIs).
#pragma once

#include <memory>
#include <vector>

#include "platform/d3d9/d3d9_device_child.h"
#include "platform/d3d9/d3d9_surface.h"

class D3D9CubeTexture final : public ComObject<IDirect3DCubeTexture9>, public DeviceChild {
public:
    // Arguments are checked by the device.
    D3D9CubeTexture(D3D9Device* device, UINT edgeLength, UINT levelCount, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~D3D9CubeTexture() override;

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    DWORD GetLevelCount() override { return levels; }
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level, IDirect3DSurface9** ppCubeMapSurface) override;

    unsigned GlName() const { return glName; }

private:
    UINT levels;
    unsigned glName;
    std::vector<std::unique_ptr<D3D9Surface>> surfaces;  // face-major: face * levels + level
};
