#include "render/environment_map.h"

#include "device_window.h"
#include "jpeg_picture.h"
#include "recording_doubles.h"
#include "scene/device_resources.h"

#include <cmath>
#include <functional>
#include <string>

namespace {

// Where a cube-face texel looks, as the cube's lookup defines it: s runs
// across a face's columns, t down its rows, both in [-1, 1].
D3DXVECTOR3 FaceDirection(D3DCUBEMAP_FACES face, float s, float t)
{
    switch (face) {
    case D3DCUBEMAP_FACE_POSITIVE_X:
        return {1, -t, -s};
    case D3DCUBEMAP_FACE_NEGATIVE_X:
        return {-1, -t, s};
    case D3DCUBEMAP_FACE_POSITIVE_Y:
        return {s, 1, t};
    case D3DCUBEMAP_FACE_NEGATIVE_Y:
        return {s, -1, -t};
    case D3DCUBEMAP_FACE_POSITIVE_Z:
        return {s, -t, 1};
    default:
        return {-s, -t, -1};
    }
}

// A wall as a person inside the room sees it: the picture upright and
// unmirrored, u running to the right and v downward. From a point on the
// wall's plane, its u and v.
struct ExpectedWall {
    const char* file;
    std::function<bool(const D3DXVECTOR3& p, float* u, float* v)> uv;
};

const ExpectedWall north{"kita.jpg", [](const D3DXVECTOR3& d, float* u, float* v) {
                             // Looking north, east (+x) is to the right.
                             D3DXVECTOR3 p = d * (125.0f / d.z);
                             *u = (p.x + 250.0f) / 500.0f;
                             *v = (125.0f - p.y) / 250.0f;
                             return d.z > 0 && std::abs(p.x) < 250 && std::abs(p.y) < 125;
                         }};
const ExpectedWall east{"higashi.jpg", [](const D3DXVECTOR3& d, float* u, float* v) {
                            // Looking east, south (-z) is to the right.
                            D3DXVECTOR3 p = d * (250.0f / d.x);
                            *u = (125.0f - p.z) / 250.0f;
                            *v = (125.0f - p.y) / 250.0f;
                            return d.x > 0 && std::abs(p.z) < 125 && std::abs(p.y) < 125;
                        }};
const ExpectedWall ceiling{"tenjo.jpg", [](const D3DXVECTOR3& d, float* u, float* v) {
                               // Looking up with the picture's top toward north, west is to the right.
                               D3DXVECTOR3 p = d * (125.0f / d.y);
                               *u = (250.0f - p.x) / 500.0f;
                               *v = (125.0f - p.z) / 250.0f;
                               return d.y > 0 && std::abs(p.x) < 250 && std::abs(p.z) < 125;
                           }};

class EnvironmentMap : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(window.device, nullptr);
        ASSERT_EQ(LoadWallTextures(window.device, {"", QUIB_ORIENTATION_CARDS_DIR "/", ""}, wallTextures), S_OK);
        ASSERT_EQ(
            D3DXCreateRenderToEnvMap(window.device, 256, 1, window.backBuffer.Format, TRUE, D3DFMT_D16, &renderer),
            S_OK);
        ASSERT_EQ(CreateCubeMap(window.device, window.caps, window.backBuffer.Format, &cubeMap), S_OK);
        SetSceneDeviceState(window.device, window.backBuffer);
    }
    void TearDown() override
    {
        ReleaseAndClear(renderer);
        ReleaseAndClear(cubeMap);
        for (IDirect3DTexture9*& texture : wallTextures)
            ReleaseAndClear(texture);
    }

    std::vector<D3DCOLOR> ReadFace(D3DCUBEMAP_FACES face)
    {
        std::vector<D3DCOLOR> pixels;
        IDirect3DSurface9* surface = nullptr;
        if (SUCCEEDED(cubeMap->GetCubeMapSurface(face, 0, &surface))) {
            D3D9TestReadPixels(window.device, surface, RECT{0, 0, 256, 256}, &pixels);
            surface->Release();
        }
        return pixels;
    }

    DeviceWindow window{320, 240};
    IDirect3DTexture9* wallTextures[6] = {};
    ID3DXRenderToEnvMap* renderer = nullptr;
    IDirect3DCubeTexture9* cubeMap = nullptr;
};

// With the camera looking along +z the faces are the room's own directions:
// +Z shows the north wall, +X the east wall, +Y the ceiling, each the right
// way up and the right way round. Compared block by block with the picture;
// the orientation cards make a turned or mirrored face plain.
TEST_F(EnvironmentMap, FacesShowTheRoomAsSeenFromItsCentre)
{
    D3DXMATRIX view;
    D3DXVECTOR3 eye(0, 0, -100), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    view._41 = view._42 = view._43 = 0.0f;
    WallQuad quads[6];
    BuildWallQuads(500.0f, quads);
    ASSERT_EQ(RenderEnvironmentMap(window.device, renderer, cubeMap, wallTextures, quads, view), S_OK);

    struct Case {
        D3DCUBEMAP_FACES face;
        const ExpectedWall& wall;
    };
    for (const Case& c : {Case{D3DCUBEMAP_FACE_POSITIVE_Z, north}, Case{D3DCUBEMAP_FACE_POSITIVE_X, east},
                          Case{D3DCUBEMAP_FACE_POSITIVE_Y, ceiling}}) {
        SCOPED_TRACE(c.wall.file);
        JpegPicture picture = ReadJpeg(std::string(QUIB_ORIENTATION_CARDS_DIR "/") + c.wall.file);
        ASSERT_GT(picture.width, 0);
        std::vector<D3DCOLOR> face = ReadFace(c.face);
        ASSERT_EQ(face.size(), 256u * 256u);

        // 16 x 16 blocks that lie wholly on the wall.
        int blocks = 0, badBlocks = 0;
        for (int by = 0; by < 256; by += 16) {
            for (int bx = 0; bx < 256; bx += 16) {
                double rendered[3] = {}, expected[3] = {};
                bool onWall = true;
                for (int y = by; y < by + 16 && onWall; ++y) {
                    for (int x = bx; x < bx + 16 && onWall; ++x) {
                        float s = 2.0f * (float(x) + 0.5f) / 256.0f - 1.0f;
                        float t = 2.0f * (float(y) + 0.5f) / 256.0f - 1.0f;
                        float u, v;
                        onWall = c.wall.uv(FaceDirection(c.face, s, t), &u, &v);
                        Pixel texel = PixelOf(face[size_t(y) * 256 + size_t(x)]);
                        rendered[0] += texel.r, rendered[1] += texel.g, rendered[2] += texel.b;
                        for (int k = 0; k < 3; ++k)
                            expected[k] += picture.At(u, v, k);
                    }
                }
                if (!onWall)
                    continue;
                ++blocks;
                double worst = 0;
                for (int k = 0; k < 3; ++k)
                    worst = std::max(worst, std::abs(rendered[k] - expected[k]) / 256.0);
                if (worst > 24)
                    ++badBlocks;
            }
        }
        EXPECT_GE(blocks, 16);
        EXPECT_EQ(badBlocks, 0) << "of " << blocks << " blocks";
    }
}

// A pass that cannot begin hands back the renderer's code and draws nothing.
TEST(EnvironmentMapPass, ThatCannotBeginReturnsTheRenderersCodeAndDrawsNothing)
{
    CallLog log;
    DeviceDouble device(log);
    RecordingEnvMapRenderer renderer(log, D3DERR_INVALIDCALL);
    WallQuad quads[6];
    BuildWallQuads(500.0f, quads);
    IDirect3DTexture9* walls[6] = {};
    EXPECT_EQ(RenderEnvironmentMap(&device, &renderer, nullptr, walls, quads, UnitMatrix()), D3DERR_INVALIDCALL);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].name, "env.BeginCube");
}

}  // namespace
