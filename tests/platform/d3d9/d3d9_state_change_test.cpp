// Draw, change one setter, draw again, read back: one row per group of state
// the device mirrors, so that a change the draw does not flush (a missed
// dirty bit) shows as the first picture drawn again.
#include "d3d9_test_support.h"

#include <functional>
#include <string>

namespace {

struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// Four texels across: red, green, blue, yellow.
const std::vector<D3DCOLOR> kStripe = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};

// A white light of the given strength, straight into the screen.
D3DLIGHT9 GreyLight(float level)
{
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {level, level, level, 1.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
    return light;
}

D3DMATERIAL9 Material(float r, float g, float b)
{
    D3DMATERIAL9 material{};
    material.Diffuse = {r, g, b, 1.0f};
    return material;
}

struct SetterCase {
    const char* name;
    std::function<void(IDirect3DDevice9*, IDirect3DTexture9* green)> change;
    D3DCOLOR expected;
};

class StateChangeTest : public DeviceTest, public ::testing::WithParamInterface<SetterCase> {
protected:
    // The probe pixel: u = 1.2 across the whole screen, clamped to the yellow texel.
    static constexpr int kProbeX = 76;
    static constexpr int kProbeY = kSize / 2;

    void DrawSheet()
    {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
        // Facing the camera, u from 0 to 2 left to right, in the wall quads' order.
        const LitVertex quad[4] = {{-1, -1, 0.5f, 0, 0, -1, 0, 1},
                                   {-1, 1, 0.5f, 0, 0, -1, 0, 0},
                                   {1, -1, 0.5f, 0, 0, -1, 2, 1},
                                   {1, 1, 0.5f, 0, 0, -1, 2, 0}};
        device->SetFVF(kLitFvf);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex)), D3D_OK);
    }
};

TEST_P(StateChangeTest, NextDrawShowsTheChange)
{
    IDirect3DTexture9* stripe = MakeTexture(device, 4, 1, kStripe);
    IDirect3DTexture9* green = MakeTexture(device, 1, 1, {0xFF00FF00});
    ASSERT_NE(stripe, nullptr);
    ASSERT_NE(green, nullptr);
    device->SetTexture(0, stripe);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    const D3DLIGHT9 light = GreyLight(0.5f);
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    const D3DMATERIAL9 white = Material(1.0f, 1.0f, 1.0f);
    device->SetMaterial(&white);

    DrawSheet();
    EXPECT_COLOUR(Pixel(kProbeX, kProbeY), 0xFF808000) << "before the change";
    GetParam().change(device, green);
    DrawSheet();
    EXPECT_COLOUR(Pixel(kProbeX, kProbeY), GetParam().expected) << "after the change";

    device->SetTexture(0, nullptr);
    EXPECT_EQ(green->Release(), 0u);
    EXPECT_EQ(stripe->Release(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    OneRowPerStateGroup, StateChangeTest,
    ::testing::Values(
        SetterCase{"RenderState", [](auto* d, auto*) { d->SetRenderState(D3DRS_LIGHTING, FALSE); }, 0xFFFFFF00},
        SetterCase{"TextureStageState",
                   [](auto* d, auto*) { d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2); }, 0xFF808080},
        SetterCase{"SamplerState", [](auto* d, auto*) { d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP); },
                   0xFF800000},
        SetterCase{"Texture", [](auto* d, auto* green) { d->SetTexture(0, green); }, 0xFF008000},
        SetterCase{"Transform",
                   [](auto* d, auto*) {
                       // One unit right: the probe sees u = 0.2, the red texel.
                       D3DMATRIX world{};
                       world._11 = world._22 = world._33 = world._44 = 1.0f;
                       world._41 = 1.0f;
                       d->SetTransform(D3DTS_WORLD, &world);
                   },
                   0xFF800000},
        SetterCase{"Light",
                   [](auto* d, auto*) {
                       const D3DLIGHT9 full = GreyLight(1.0f);
                       d->SetLight(0, &full);
                   },
                   0xFFFFFF00},
        SetterCase{"Material",
                   [](auto* d, auto*) {
                       const D3DMATERIAL9 orange = Material(1.0f, 0.5f, 1.0f);
                       d->SetMaterial(&orange);
                   },
                   0xFF804000},
        SetterCase{"Viewport",
                   [](auto* d, auto*) {
                       // The right half: the probe sees u = 0.4, the green texel.
                       const D3DVIEWPORT9 right{kSize / 2, 0, kSize / 2, kSize, 0.0f, 1.0f};
                       d->SetViewport(&right);
                   },
                   0xFF008000}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

}  // namespace
