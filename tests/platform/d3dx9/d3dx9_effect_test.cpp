/*
 * Checks the emulated D3DX effect built from the program's environment effect text. The fixture
 * compiles that text once per test and expects the effect's last reference to go at tear-down. The
 * tests drive Begin, Pass and End around the device's transforms and probe parameter and technique
 * lookups along with their refusals. They also follow the reference a texture parameter holds
 * through device loss, and feed the compiler bad texts to check its error buffer. Each refused
 * call is checked both by its HRESULT and by the name LastRefusal reports for it.
 */
#include <cstring>

#include <gmock/gmock.h>

#include "platform/d3dx9/cube_effect_text.h"
#include "platform/d3dx9/device_fixture.h"

namespace {

class Effect : public D3DXTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // The length is the view's size, which does not count a terminating zero;
        // TakesTheTextWithItsTerminatingZero below passes one byte more.
        ASSERT_EQ(D3DXCreateEffect(device, kCubeEffectText.data(), static_cast<UINT>(kCubeEffectText.size()), nullptr,
                                   nullptr, 0, nullptr, &effect, nullptr),
                  D3D_OK);
    }

    void TearDown() override
    {
        if (effect != nullptr) {
            // A count of zero means no test left an extra reference on the effect.
            EXPECT_EQ(effect->Release(), 0u);
        }
        DeviceTest::TearDown();
    }

    ID3DXEffect* effect = nullptr;
};

// With row vectors the offset lands in the fourth row (_41 to _43), so matrices built with
// different offsets differ in those three entries.
D3DXMATRIX Translation(float x, float y, float z)
{
    D3DXMATRIX matrix;
    D3DXMatrixTranslation(&matrix, x, y, z);
    return matrix;
}

D3DMATRIX TransformOf(IDirect3DDevice9* device, D3DTRANSFORMSTATETYPE state)
{
    // The matrix starts zeroed, so a result that was never written compares unequal to any
    // translation.
    D3DMATRIX matrix{};
    EXPECT_EQ(device->GetTransform(state, &matrix), D3D_OK);
    return matrix;
}

MATCHER_P(SameMatrix, expected, "")
{
    // The comparison is bytewise, so matrices must pass through the effect bit for bit; a value
    // that is close but not identical fails.
    return std::memcmp(&arg, &expected, sizeof(D3DMATRIX)) == 0;
}

TEST_F(Effect, PassSetsTheMatricesAndEndGivesTheOldOnesBack)
{
    // This view is the state End must restore. It differs from the effect's view, so the restore
    // can be seen.
    const D3DXMATRIX oldView = Translation(1, 2, 3);
    device->SetTransform(D3DTS_VIEW, &oldView);
    const D3DXMATRIX world = Translation(4, 0, 0);
    const D3DXMATRIX view = Translation(0, 5, 0);
    const D3DXMATRIX projection = Translation(0, 0, 6);
    ASSERT_EQ(effect->SetTechnique("Cube"), D3D_OK);
    ASSERT_EQ(effect->SetMatrix("matWorld", &world), D3D_OK);
    ASSERT_EQ(effect->SetMatrix("matView", &view), D3D_OK);
    ASSERT_EQ(effect->SetMatrix("matProject", &projection), D3D_OK);

    UINT passes = 0;
    // Flags 0 asks Begin to save device state, which End gives back.
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(passes, 1u);
    // With one pass the only valid index is 0, so index 1 is refused as PassOutOfRange.
    EXPECT_EQ(effect->Pass(1), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), "PassOutOfRange");
    // Pass(0) copies the three effect matrices onto the device's world, view and projection
    // transforms.
    ASSERT_EQ(effect->Pass(0), D3D_OK);
    EXPECT_THAT(TransformOf(device, D3DTS_WORLD), SameMatrix(world));
    EXPECT_THAT(TransformOf(device, D3DTS_VIEW), SameMatrix(view));
    EXPECT_THAT(TransformOf(device, D3DTS_PROJECTION), SameMatrix(projection));

    // A matrix set inside the pass is in force for the next draw.
    const D3DXMATRIX moved = Translation(7, 0, 0);
    // The world transform changes on the device at once, with no second Pass call.
    ASSERT_EQ(effect->SetMatrix("matWorld", &moved), D3D_OK);
    EXPECT_THAT(TransformOf(device, D3DTS_WORLD), SameMatrix(moved));

    // End restores the view saved at Begin; a second End without a new Begin is refused.
    ASSERT_EQ(effect->End(), D3D_OK);
    EXPECT_THAT(TransformOf(device, D3DTS_VIEW), SameMatrix(oldView));
    EXPECT_EQ(effect->End(), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), "EffectNotBegun");
}

TEST_F(Effect, DoNotSaveStateLeavesThePassStatesInPlace)
{
    const D3DXMATRIX view = Translation(0, 5, 0);
    effect->SetMatrix("matView", &view);
    UINT passes = 0;
    // D3DXFX_DONOTSAVESTATE makes Begin record nothing, so after End the view the pass applied
    // stays in place instead of returning to the fixture's.
    ASSERT_EQ(effect->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
    effect->Pass(0);
    effect->End();
    EXPECT_THAT(TransformOf(device, D3DTS_VIEW), SameMatrix(view));
}

TEST_F(Effect, AnswersForItsParametersAndTechniques)
{
    // A freshly compiled effect has Cube current. Handles come back as their names, so STREQ
    // compares them.
    EXPECT_STREQ(effect->GetCurrentTechnique(), "Cube");
    EXPECT_STREQ(effect->GetParameterByName(nullptr, "matView"), "matView");
    EXPECT_EQ(effect->GetParameterByName(nullptr, "matNothing"), nullptr);
    // Looking up Sphere succeeds even though selecting it is refused below.
    EXPECT_STREQ(effect->GetTechniqueByName("Sphere"), "Sphere");

    const D3DXMATRIX matrix = Translation(1, 2, 3);
    D3DXMATRIX back{};
    // Each call runs while the array is built, in order, and OutcomeOf captures its result and
    // refusal before the next call can overwrite LastRefusal. The round-trip case must stay before
    // the read-back case that depends on it.
    const struct {
        const char* what;
        CallOutcome outcome;
        HRESULT expected;
        const char* refusal;
    } cases[] = {
        {"the sphere technique needs shaders", OutcomeOf(effect->SetTechnique("Sphere")), E_NOTIMPL,
         "TechniqueNeedsShaders"},
        {"unknown technique", OutcomeOf(effect->SetTechnique("Plane")), D3DERR_INVALIDCALL, "UnknownTechnique"},
        {"matrix into a texture", OutcomeOf(effect->SetMatrix("texCubeMap", &matrix)), D3DERR_INVALIDCALL,
         "ParameterNotMatrix"},
        {"texture into a matrix", OutcomeOf(effect->SetTexture("matWorld", nullptr)), D3DERR_INVALIDCALL,
         "ParameterNotTexture"},
        {"unknown parameter", OutcomeOf(effect->SetMatrix("matNothing", &matrix)), D3DERR_INVALIDCALL,
         "UnknownParameter"},
        {"null handle", OutcomeOf(effect->SetMatrix(nullptr, &matrix)), D3DERR_INVALIDCALL, "UnknownParameter"},
        {"pass before begin", OutcomeOf(effect->Pass(0)), D3DERR_INVALIDCALL, "EffectNotBegun"},
        {"matrix round trip",
         OutcomeOf(effect->SetMatrix(effect->GetParameterByName(nullptr, "matWorldView"), &matrix)), D3D_OK, ""},
        {"matrix read back", OutcomeOf(effect->GetMatrix("matWorldView", &back)), D3D_OK, ""},
    };
    for (const auto& call : cases) {
        EXPECT_EQ(call.outcome.result, call.expected) << call.what;
        // An empty refusal is expected for the calls that succeed.
        EXPECT_EQ(call.outcome.refusal, call.refusal) << call.what;
    }
    // The read-back case filled back, and the refused SetTechnique calls left Cube current.
    EXPECT_THAT(back, SameMatrix(matrix));
    EXPECT_STREQ(effect->GetCurrentTechnique(), "Cube");
}

TEST_F(Effect, HoldsTexturesAndLetsDefaultPoolOnesGoWhenTheDeviceIsLost)
{
    IDirect3DCubeTexture9* cube = nullptr;
    // A render-target cube in the default pool is the kind of texture OnLostDevice must let go.
    ASSERT_EQ(D3DXCreateCubeTexture(device, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &cube),
              D3D_OK);
    ASSERT_EQ(effect->SetTexture("texCubeMap", cube), D3D_OK);
    EXPECT_EQ(cube->AddRef(), 3u);  // ours, the effect's, and this one
    cube->Release();

    IDirect3DBaseTexture9* held = nullptr;
    // GetTexture adds a reference to what it returns, hence the Release.
    ASSERT_EQ(effect->GetTexture("texCubeMap", &held), D3D_OK);
    EXPECT_EQ(held, cube);
    held->Release();

    // After OnLostDevice the parameter reads back null, so the effect no longer holds the
    // default-pool texture.
    ASSERT_EQ(effect->OnLostDevice(), D3D_OK);
    ASSERT_EQ(effect->GetTexture("texCubeMap", &held), D3D_OK);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(effect->OnResetDevice(), D3D_OK);
    // Counts: two references after SetTexture, one once the effect lets go, and zero here. So
    // OnResetDevice did not take the texture back.
    EXPECT_EQ(cube->Release(), 0u);
}

using EffectCompile = D3DXTest;

TEST_F(EffectCompile, RejectsBadTextsWithAMessage)
{
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"matrix m;\ntechnique T { pass P { Lighting = True; } }", "line 2: unsupported state 'Lighting'"},
        {"matrix m;\ntechnique T { pass P { ColorOp[0] = Shuffle; } }", "line 2: 'ColorOp' cannot be set to 'Shuffle'"},
        {"texture t;\ntechnique T { pass P { WorldTransform[0] = <t>; } }",
         "line 2: 'WorldTransform' takes a <matrix> parameter"},
        {"matrix m;\ntechnique T { pass P { Texture[0] = <m>; } }", "line 2: 'Texture' takes a <texture> parameter"},
        {"technique T { pass P { PixelShader = asm { ps.1.1 }; } }",
         "line 1: 'PixelShader' takes null or a shader block"},
        {"technique T { pass P {", "line 1: expected a state name or '}', found the end of the text"},
    };
    for (const auto& bad : cases) {
        // The pointer is seeded non-null so the test sees the failing call write null.
        ID3DXEffect* effect = reinterpret_cast<ID3DXEffect*>(0x1);
        ID3DXBuffer* errors = nullptr;
        EXPECT_EQ(D3DXCreateEffect(device, bad.text, static_cast<UINT>(std::strlen(bad.text)), nullptr, nullptr, 0,
                                   nullptr, &effect, &errors),
                  D3DXERR_INVALIDDATA)
            << bad.text;
        EXPECT_EQ(effect, nullptr);
        ASSERT_NE(errors, nullptr) << bad.text;
        EXPECT_STREQ(static_cast<const char*>(errors->GetBufferPointer()), bad.message);
        // The buffer size counts the terminating zero.
        EXPECT_EQ(errors->GetBufferSize(), std::strlen(bad.message) + 1);
        // The caller holds the error buffer's only reference.
        EXPECT_EQ(errors->Release(), 0u);
    }
}

TEST_F(EffectCompile, TakesTheTextWithItsTerminatingZero)
{
    ID3DXEffect* effect = nullptr;
    // One byte past the view is passed, so the compiler must accept a trailing zero after the
    // text.
    ASSERT_EQ(D3DXCreateEffect(device, kCubeEffectText.data(), static_cast<UINT>(kCubeEffectText.size() + 1), nullptr,
                               nullptr, 0, nullptr, &effect, nullptr),
              D3D_OK);
    EXPECT_EQ(effect->Release(), 0u);
}

}  // namespace
