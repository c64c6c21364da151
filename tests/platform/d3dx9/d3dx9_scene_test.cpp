// The whole D3DX path together: a textured room captured into the cube map and a
// lit reflective sphere in its middle, drawn as the program draws its creature.
#include <cstdlib>
#include <fstream>

#include <gmock/gmock.h>

#include "platform/d3dx9/cube_effect_text.h"
#include "platform/d3dx9/device_fixture.h"
#include "platform/d3dx9/room_scene.h"
#include "render/environment_map.h"
#include "scene/device_resources.h"

namespace {

// A coloured picture with a lighter 8 x 8 checker and a dark frame, so that
// orientation and seams show in a screenshot.
RoomPictures::Picture Checker(uint32_t colour)
{
    return [colour](unsigned u, unsigned v) -> uint32_t {
        if (u < 2 || v < 2 || u > 61 || v > 61) {
            return 0x202020;
        }
        return ((u / 8 + v / 8) % 2 == 0) ? colour : (colour | 0x606060);
    };
}

// Set QUIB_SCREENSHOT_DIR to look at the picture: it is written there as a PPM file.
void KeepScreenshot(const std::vector<D3DCOLOR>& pixels, const char* name)
{
    const char* folder = std::getenv("QUIB_SCREENSHOT_DIR");
    if (folder == nullptr) {
        return;
    }
    std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << kTargetSize << " " << kTargetSize << "\n255\n";
    for (D3DCOLOR pixel : pixels) {
        const char rgb[3] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8), static_cast<char>(pixel)};
        out.write(rgb, 3);
    }
}

D3DCOLOR AverageAround(const std::vector<D3DCOLOR>& pixels, UINT cx, UINT cy)
{
    uint32_t sums[3] = {};
    for (UINT y = cy - 4; y <= cy + 4; ++y) {
        for (UINT x = cx - 4; x <= cx + 4; ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                sums[channel] += (pixels[size_t{y} * kTargetSize + x] >> (8 * channel)) & 0xFF;
            }
        }
    }
    return (sums[2] / 81) << 16 | (sums[1] / 81) << 8 | (sums[0] / 81);
}

using ReflectiveScene = D3DXTest;

TEST_F(ReflectiveScene, TheSphereMirrorsTheRoomBehindTheCamera)
{
    RoomPictures room(device, {Checker(0xC00000), Checker(0x00A000), Checker(0x0000C0), Checker(0xA000A0),
                               Checker(0x806000), Checker(0x008080)});
    const auto quads = RoomQuads(500);
    ID3DXRenderToEnvMap* renderer = nullptr;
    IDirect3DCubeTexture9* cube = nullptr;
    ID3DXEffect* effect = nullptr;
    ID3DXMesh* sphere = nullptr;
    ASSERT_EQ(D3DXCreateRenderToEnvMap(device, 256, 1, D3DFMT_X8R8G8B8, TRUE, D3DFMT_D16, &renderer), D3D_OK);
    ASSERT_EQ(D3DXCreateCubeTexture(device, 256, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &cube),
              D3D_OK);
    ASSERT_EQ(D3DXCreateEffect(device, kCubeEffectText.data(), static_cast<UINT>(kCubeEffectText.size()), nullptr,
                               nullptr, 0, nullptr, &effect, nullptr),
              D3D_OK);
    ASSERT_EQ(D3DXCreateSphere(device, 0.6f, 36, 18, &sphere, nullptr), D3D_OK);
    effect->SetTexture("texCubeMap", cube);
    ASSERT_EQ(effect->SetTechnique("Cube"), D3D_OK);

    // The lights, material and states the program starts its frames from.
    SetSceneDeviceState(device, test->backBuffer);

    const D3DXVECTOR3 eye(40, 25, -70), centre(0, 0, 0), up(0, 1, 0);
    D3DXMATRIX view, projection;
    D3DXMatrixLookAtLH(&view, &eye, &centre, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 0.785398f, 1.0f, 5.0f, 620.0f);
    D3DXMATRIX viewRotation = view;
    viewRotation._41 = viewRotation._42 = viewRotation._43 = 0;
    ASSERT_EQ(RenderEnvironmentMap(device, renderer, cube, room.textures.data(), quads.data(), viewRotation), D3D_OK);

    D3DXMATRIX identity, world;
    D3DXMatrixTranslation(&identity, 0, 0, 0);
    world = identity;
    world._11 = world._22 = world._33 = 20;  // the 0.6 sphere blown up to radius 12
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x000000FF, 1.0f, 0);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    DrawRoom(device, room.textures.data(), quads.data());
    effect->SetMatrix("matWorld", &world);
    effect->SetMatrix("matView", &view);
    effect->SetMatrix("matProject", &projection);
    D3DMATERIAL9 material{};
    material.Diffuse = material.Ambient = {0.6f, 0.6f, 0.6f, 1};
    material.Specular = {1, 1, 1, 1};
    material.Power = 50;
    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    for (UINT pass = 0; pass < passes; ++pass) {
        effect->Pass(pass);
        device->SetMaterial(&material);
        EXPECT_EQ(sphere->DrawSubset(0), D3D_OK);
    }
    effect->End();
    device->EndScene();

    const std::vector<D3DCOLOR> pixels = ReadBackBuffer();
    KeepScreenshot(pixels, "d3dx9_reflective_sphere");
    device->Present(nullptr, nullptr, nullptr, nullptr);

    // The middle of the sphere mirrors the south wall (green) behind the camera,
    // while the room seen past the sphere is the north wall (red) and the east wall (blue).
    const D3DCOLOR middle = AverageAround(pixels, 128, 128);
    EXPECT_GT((middle >> 8) & 0xFF, ((middle >> 16) & 0xFF) + 30) << std::hex << middle;
    EXPECT_GT((middle >> 8) & 0xFF, (middle & 0xFF) + 30) << std::hex << middle;
    const D3DCOLOR past = AverageAround(pixels, 128, 30);
    EXPECT_GT((past >> 16) & 0xFF, ((past >> 8) & 0xFF) + 60) << std::hex << past;
    for (UINT corner : {5u, 250u}) {
        EXPECT_NE(pixels[size_t{corner} * kTargetSize + corner], 0xFF0000FFu) << "the room covers the picture";
    }

    EXPECT_EQ(sphere->Release(), 0u);
    EXPECT_EQ(effect->Release(), 0u);
    EXPECT_EQ(cube->Release(), 0u);
    EXPECT_EQ(renderer->Release(), 0u);
}

}  // namespace
