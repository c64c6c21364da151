// The key that picks a generated program: it must change with everything
// that changes the picture and with nothing else, and vertex layouts must
// match the formats' documented layouts. No context needed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "d3d9_test_support.h"
#include "platform/d3d9/fixed_function_shader.h"

namespace {

// Each key case starts from this base, so it changes exactly one thing: specular on, normalized
// normals, camera-space reflection coordinates with three components, and two enabled default
// lights.
DeviceState SceneState()
{
    // The device state the scene sets before drawing the creature.
    DeviceState state;
    SetDefaultDeviceState(&state, true, 640, 480);
    state.renderStates[D3DRS_SPECULARENABLE] = TRUE;
    state.renderStates[D3DRS_NORMALIZENORMALS] = TRUE;
    state.stageStates[0][D3DTSS_COLORARG2] = D3DTA_DIFFUSE;
    state.stageStates[0][D3DTSS_TEXCOORDINDEX] = D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR;
    state.stageStates[0][D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_COUNT3;
    for (DWORD i = 0; i < 2; ++i)
        state.lights[i] = {DefaultLight(), true};
    return state;
}

FixedFunctionKey KeyOf(const DeviceState& state, DWORD fvf, TextureKind texture)
{
    FixedFunctionKey key;
    // EXPECT rather than ASSERT, so a refused key marks the test failed but still returns whatever
    // BuildFixedFunctionKey left in key.
    EXPECT_TRUE(BuildFixedFunctionKey(state, fvf, texture, &key));
    return key;
}

struct KeyCase {
    const char* name;
    std::function<void(DeviceState&)> change;
};

// Each case here changes something that must not alter the key; the key is compared with ==
// against the key built before the change.
class KeyIgnoresTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyIgnoresTest, ChangeThatCannotShowKeepsTheKey)
{
    DeviceState state = SceneState();
    const FixedFunctionKey before = KeyOf(state, D3DFVF_XYZ | D3DFVF_NORMAL, TextureKind::Cube);
    GetParam().change(state);
    EXPECT_TRUE(KeyOf(state, D3DFVF_XYZ | D3DFVF_NORMAL, TextureKind::Cube) == before);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, KeyIgnoresTest,
    ::testing::Values(KeyCase{"LightColour",
                              [](DeviceState& s) {
                                  // Only the colour changes; light 0 stays enabled and keeps its
                                  // type, so the key must stay the same.
                                  s.lights[0].light.Diffuse = {0.6f, 0.6f, 0.6f, 0};
                              }},
                      KeyCase{"Matrices", [](DeviceState& s) { s.transforms[kTransformView]._41 = 3.0f; }},
                      KeyCase{"Ambient", [](DeviceState& s) { s.renderStates[D3DRS_AMBIENT] = 0x00757575; }},
                      KeyCase{"AlphaRefWithoutTest", [](DeviceState& s) { s.renderStates[D3DRS_ALPHAREF] = 8; }},
                      KeyCase{"AlphaTestAlways",
                              [](DeviceState& s) {
                                  // ALWAYS passes every pixel, so enabling the test shows nothing;
                                  // GREATEREQUAL in the other suite must change the key.
                                  s.renderStates[D3DRS_ALPHATESTENABLE] = TRUE;
                                  s.renderStates[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
                              }},
                      KeyCase{"SecondStage",
                              [](DeviceState& s) { s.stageStates[1][D3DTSS_COLOROP] = D3DTOP_MODULATE; }},
                      KeyCase{"CullAndDepth",
                              [](DeviceState& s) {
                                  // The suite expects cull mode and depth function to leave the
                                  // key alone.
                                  s.renderStates[D3DRS_CULLMODE] = D3DCULL_CW;
                                  s.renderStates[D3DRS_ZFUNC] = D3DCMP_ALWAYS;
                              }},
                      KeyCase{"DisabledLightAdded",
                              [](DeviceState& s) {
                                  // Light 7 is added but disabled, so the set of lights that shine
                                  // is unchanged and so is the key.
                                  s.lights[7] = {DefaultLight(), false};
                              }}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

class KeyFollowsTest : public ::testing::TestWithParam<KeyCase> {};

// Each case here changes something that shows in the picture, so the key must differ from the base
// key.
TEST_P(KeyFollowsTest, ChangeThatShowsChangesTheKey)
{
    DeviceState state = SceneState();
    const FixedFunctionKey before = KeyOf(state, D3DFVF_XYZ | D3DFVF_NORMAL, TextureKind::Cube);
    GetParam().change(state);
    EXPECT_FALSE(KeyOf(state, D3DFVF_XYZ | D3DFVF_NORMAL, TextureKind::Cube) == before);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, KeyFollowsTest,
    ::testing::Values(
        KeyCase{"LightOff", [](DeviceState& s) { s.lights[1].enabled = false; }},
        KeyCase{"SpecularOff", [](DeviceState& s) { s.renderStates[D3DRS_SPECULARENABLE] = FALSE; }},
        KeyCase{"NormalsKept", [](DeviceState& s) { s.renderStates[D3DRS_NORMALIZENORMALS] = FALSE; }},
        KeyCase{"Unlit", [](DeviceState& s) { s.renderStates[D3DRS_LIGHTING] = FALSE; }},
        KeyCase{"SelectTexture", [](DeviceState& s) { s.stageStates[0][D3DTSS_COLOROP] = D3DTOP_SELECTARG1; }},
        KeyCase{"PassThroughCoordinates", [](DeviceState& s) { s.stageStates[0][D3DTSS_TEXCOORDINDEX] = 0; }},
        KeyCase{"AlphaTest",
                [](DeviceState& s) {
                    s.renderStates[D3DRS_ALPHATESTENABLE] = TRUE;
                    s.renderStates[D3DRS_ALPHAFUNC] = D3DCMP_GREATEREQUAL;
                }}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(FixedFunctionKeyTest, TextureOnlyCountsWhereTheStageReadsIt)
{
    DeviceState state = SceneState();
    // With colour and alpha both selecting ARG2, the diffuse colour, the stage reads no texture,
    // so cube and 2D textures must give equal keys.
    state.stageStates[0][D3DTSS_COLOROP] = D3DTOP_SELECTARG2;  // diffuse alone
    state.stageStates[0][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG2;
    state.stageStates[0][D3DTSS_ALPHAARG2] = D3DTA_DIFFUSE;
    EXPECT_TRUE(KeyOf(state, kSheetFvf, TextureKind::Cube) == KeyOf(state, kSheetFvf, TextureKind::Texture2D));
    // MODULATE also reads COLORARG1, which the test expects to be the texture, so the texture's
    // kind now changes the key.
    state.stageStates[0][D3DTSS_COLOROP] = D3DTOP_MODULATE;
    EXPECT_FALSE(KeyOf(state, kSheetFvf, TextureKind::Cube) == KeyOf(state, kSheetFvf, TextureKind::Texture2D));
}

TEST(FixedFunctionKeyTest, OutsideTheSubsetIsRefused)
{
    DeviceState state = SceneState();
    FixedFunctionKey key;
    // Each refusal starts again from SceneState so only one unsupported thing is present: a
    // bump-map operation, a TEMP argument, then blended XYZB1 positions.
    state.stageStates[0][D3DTSS_COLOROP] = D3DTOP_BUMPENVMAP;
    EXPECT_FALSE(BuildFixedFunctionKey(state, kSheetFvf, TextureKind::Texture2D, &key));
    state = SceneState();
    state.stageStates[0][D3DTSS_COLORARG1] = D3DTA_TEMP;
    EXPECT_FALSE(BuildFixedFunctionKey(state, kSheetFvf, TextureKind::Texture2D, &key));
    state = SceneState();
    EXPECT_FALSE(BuildFixedFunctionKey(state, D3DFVF_XYZB1 | D3DFVF_NORMAL, TextureKind::Texture2D, &key));
}

struct LayoutCase {
    const char* name;
    DWORD fvf;
    // Byte offsets, -1 where the format has no such element; sizes count floats.
    VertexLayout expected;
};

class VertexLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(VertexLayoutTest, OffsetsFollowTheFormat)
{
    VertexLayout layout;
    ASSERT_TRUE(VertexLayoutOf(GetParam().fvf, 0, &layout));
    EXPECT_TRUE(layout == GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, VertexLayoutTest,
    ::testing::Values(
        // position, size, normal, diffuse, specular, texcoord, size, stride
        LayoutCase{"Sheet", D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, {0, 3, 12, -1, -1, 24, 2, 32}},
        LayoutCase{"SphereAndBody", D3DFVF_XYZ | D3DFVF_NORMAL, {0, 3, 12, -1, -1, -1, 0, 24}},
        LayoutCase{"Text", D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, {0, 4, -1, 16, -1, 20, 2, 28}},
        LayoutCase{
            "CubeCoordinates", D3DFVF_XYZRHW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0), {0, 4, -1, -1, -1, 16, 3, 28}},
        LayoutCase{"TwoColours", D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR, {0, 3, -1, 12, 16, -1, 0, 20}}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(FixedFunctionConstantsTest, LightsTurnWithTheViewAndPointTowardsTheLight)
{
    DeviceState state = SceneState();
    // Direction points from the light, and the expected constant points towards it: negated it is
    // (-0.707, 0.5, -0.707); times the view (x row (0, 0, -1), z row (1, 0, 0)) it gives (-0.707,
    // 0.5, 0.707), divided by its length.
    state.lights[0].light.Direction = {0.707f, -0.5f, 0.707f};  // as the scene sets it, not unit length
    // A view turned 90 degrees about y: room +x becomes camera -z.
    D3DMATRIX& view = state.transforms[kTransformView];
    view = IdentityMatrix();
    view._11 = 0;
    view._13 = -1;
    view._31 = 1;
    view._33 = 0;
    FixedFunctionConstants constants;
    BuildFixedFunctionConstants(state, &constants);
    const float* toLight = constants.lightDirection[0];
    // Length is sqrt(0.707 * 0.707 * 2 + 0.25), about 1.118, because the scene's direction is not
    // unit length.
    const float length = std::sqrt(0.707f * 0.707f * 2 + 0.25f);
    EXPECT_NEAR(toLight[0], -0.707f / length, 1e-5f);
    EXPECT_NEAR(toLight[1], 0.5f / length, 1e-5f);
    EXPECT_NEAR(toLight[2], 0.707f / length, 1e-5f);
}

TEST(FixedFunctionConstantsTest, NormalsUseTheInverseTranspose)
{
    DeviceState state;
    SetDefaultDeviceState(&state, true, 64, 64);
    // The inverse transpose of a world that scales x by 2 is scale(0.5, 1, 1), so element 0
    // becomes 0.5 and the test reads element 5 as the unchanged y scale, 1.
    state.transforms[kTransformWorld]._11 = 2.0f;  // stretch x
    FixedFunctionConstants constants;
    BuildFixedFunctionConstants(state, &constants);
    // A stretched x axis squeezes normals' x.
    EXPECT_FLOAT_EQ(constants.normalMatrix[0], 0.5f);
    EXPECT_FLOAT_EQ(constants.normalMatrix[5], 1.0f);
}

}  // namespace
