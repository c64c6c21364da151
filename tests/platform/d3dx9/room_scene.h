// The program's room for the drawing tests: six JPEG walls loaded through
// D3DXCreateTextureFromFileA, drawn as the program draws them, and the
// environment pass that captures them into a cube map from the origin.
#pragma once

#include <array>
#include <functional>

#include <gtest/gtest.h>

#include "platform/d3dx9/d3dx9.h"
#include "platform/d3dx9/jpeg_files.h"

enum Wall { North, South, East, West, Floor, Ceiling };

struct WallVertex {
    D3DXVECTOR3 position;
    D3DXVECTOR3 normal;
    float u;
    float v;
};
static_assert(sizeof(WallVertex) == 32);

using WallQuad = std::array<WallVertex, 4>;

// The room x in [-S/2, S/2], y and z in [-S/4, S/4], each picture upright and unmirrored from inside.
inline std::array<WallQuad, 6> BuildWallQuads(float s)
{
    const float x = s / 2;
    const float h = s / 4;
    const auto quad = [](D3DXVECTOR3 a, D3DXVECTOR3 b, D3DXVECTOR3 c, D3DXVECTOR3 d, D3DXVECTOR3 n) {
        return WallQuad{{{a, n, 0, 1}, {b, n, 0, 0}, {c, n, 1, 1}, {d, n, 1, 0}}};
    };
    return {
        quad({-x, -h, h}, {-x, h, h}, {x, -h, h}, {x, h, h}, {0, 0, -1}),
        quad({x, -h, -h}, {x, h, -h}, {-x, -h, -h}, {-x, h, -h}, {0, 0, 1}),
        quad({x, -h, h}, {x, h, h}, {x, -h, -h}, {x, h, -h}, {-1, 0, 0}),
        quad({-x, -h, -h}, {-x, h, -h}, {-x, -h, h}, {-x, h, h}, {1, 0, 0}),
        quad({-x, -h, -h}, {-x, -h, h}, {x, -h, -h}, {x, -h, h}, {0, 1, 0}),
        quad({x, h, -h}, {x, h, h}, {-x, h, -h}, {-x, h, h}, {0, 1, 0}),
    };
}

// Six wall textures from pictures written as JPEG files, released with the object.
class RoomPictures {
public:
    using Picture = std::function<uint32_t(unsigned u, unsigned v)>;  // 0xRRGGBB on a 64 x 64 grid

    RoomPictures(IDirect3DDevice9* device, const std::array<Picture, 6>& pictures)
    {
        for (int wall = 0; wall < 6; ++wall) {
            const auto path = folder_ / ("wall" + std::to_string(wall) + ".jpg");
            WriteFile(path, EncodeJpeg(64, 64, pictures[wall]));
            EXPECT_EQ(D3DXCreateTextureFromFileA(device, path.c_str(), &textures[wall]), D3D_OK) << path;
        }
    }
    ~RoomPictures()
    {
        for (IDirect3DTexture9* texture : textures) {
            if (texture != nullptr) {
                texture->Release();
            }
        }
    }
    RoomPictures(const RoomPictures&) = delete;
    RoomPictures& operator=(const RoomPictures&) = delete;

    std::array<IDirect3DTexture9*, 6> textures{};

private:
    TempFolder folder_;
};

inline RoomPictures::Picture Flat(uint32_t colour)
{
    return [colour](unsigned, unsigned) { return colour; };
}

inline RoomPictures::Picture LeftRight(uint32_t left, uint32_t right)
{
    return [=](unsigned u, unsigned) { return u < 32 ? left : right; };
}

inline RoomPictures::Picture TopBottom(uint32_t top, uint32_t bottom)
{
    return [=](unsigned, unsigned v) { return v < 32 ? top : bottom; };
}

// The walls unlit, each showing its picture alone, over whatever was drawn before.
inline void DrawRoom(IDirect3DDevice9* device, const RoomPictures& room, const std::array<WallQuad, 6>& quads)
{
    D3DMATERIAL9 white{};
    white.Diffuse = white.Ambient = {1, 1, 1, 1};
    device->SetMaterial(&white);
    device->LightEnable(0, FALSE);
    device->LightEnable(1, FALSE);
    device->SetRenderState(D3DRS_AMBIENT, 0x00FFFFFF);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    for (int wall = 0; wall < 6; ++wall) {
        device->SetTexture(0, room.textures[wall]);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quads[wall].data(), sizeof(WallVertex));
    }
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
}

// Captures the room from the origin, each face turned by the camera's rotation.
inline HRESULT RenderEnvironmentMap(IDirect3DDevice9* device, ID3DXRenderToEnvMap* renderer,
                                    IDirect3DCubeTexture9* cube, const RoomPictures& room,
                                    const std::array<WallQuad, 6>& quads, const D3DXMATRIX& viewRotation)
{
    static const D3DXVECTOR3 looks[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    static const D3DXVECTOR3 ups[6] = {{0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, 1.5707964f, 1.0f, 0.5f, 1000.0f);
    const HRESULT result = renderer->BeginCube(cube);
    if (result < 0) {
        return result;
    }
    for (int face = 0; face < 6; ++face) {
        renderer->Face(static_cast<D3DCUBEMAP_FACES>(face), 0);
        const D3DXVECTOR3 eye(0, 0, 0);
        D3DXMATRIX faceLook;
        D3DXMATRIX faceView;
        D3DXMATRIX identity;
        D3DXMatrixTranslation(&identity, 0, 0, 0);
        D3DXMatrixLookAtLH(&faceLook, &eye, &looks[face], &ups[face]);
        D3DXMatrixMultiply(&faceView, &viewRotation, &faceLook);
        device->SetTransform(D3DTS_WORLD, &identity);
        device->SetTransform(D3DTS_VIEW, &faceView);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        DrawRoom(device, room, quads);
    }
    return renderer->End(0);
}
