// What the device draws, read back from the back buffer or a render target:
// large saturated shapes, interior pixels, a small per-channel tolerance.
#include "d3d9_test_support.h"

#include <cstring>

namespace {

// Vertex for D3DFVF_XYZRHW | DIFFUSE | TEX1. The field order must match the FVF's order: position
// with rhw, then colour, then one uv pair.
struct RhwVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
};
// Must agree with RhwVertex. The FVF says which fields are present, and the stride passed to
// DrawPrimitiveUP gives their spacing.
constexpr DWORD kRhwFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Vertex with position, normal and uv, 32 bytes. LightingTest and the reflection test also draw it
// under an FVF without uv, keeping this stride.
struct SheetVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

// A strip covering [left, right) x [top, bottom) in pixels, as the text is drawn.
void DrawRhwRect(IDirect3DDevice9* device, float left, float top, float right, float bottom, D3DCOLOR colour,
                 float z = 0.5f)
{
    // Each corner is shifted by half a pixel because Direct3D 9 puts pixel centres at whole
    // numbers. For example, left 10 and right 30 put edges at 9.5 and 29.5, so exactly pixel
    // centres 10 to 29 are covered. v is 1 at the bottom, so the texture appears upright.
    const RhwVertex quad[4] = {
        {left - 0.5f, bottom - 0.5f, z, 1.0f, colour, 0.0f, 1.0f},
        {left - 0.5f, top - 0.5f, z, 1.0f, colour, 0.0f, 0.0f},
        {right - 0.5f, bottom - 0.5f, z, 1.0f, colour, 1.0f, 1.0f},
        {right - 0.5f, top - 0.5f, z, 1.0f, colour, 1.0f, 0.0f},
    };
    device->SetFVF(kRhwFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(RhwVertex)), D3D_OK);
}

// A screen-filling quad in clip space at depth z, in the wall quads' A, B, C, D order.
void DrawClipQuad(IDirect3DDevice9* device, float z, D3DCOLOR colour)
{
    // Corners in the order bottom left, top left, bottom right, top right. As a strip that gives
    // two triangles, both clockwise on screen, so default culling keeps them.
    const ColourVertex quad[4] = {{-1, -1, z, colour}, {-1, 1, z, colour}, {1, -1, z, colour}, {1, 1, z, colour}};
    device->SetFVF(kColourFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColourVertex)), D3D_OK);
}

// Every render test starts with lighting off and with colour and depth cleared to black and 1.0. A
// test that needs a different start sets it after SetUp.
class RenderTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        ASSERT_NE(device, nullptr);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        // A depth of 1.0 is the far end, so any quad at z below 1 passes the default LESSEQUAL
        // test.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
    }
};

// ---- Texture orientation ---------------------------------------------------------------------

enum class QuadKind { Transformed, PreTransformed };

// The same texture is checked once on a transformed quad and once on a pre-transformed quad. Both
// must read top-left red and bottom-right white.
class TextureOrientationTest : public RenderTest, public ::testing::WithParamInterface<QuadKind> {};

TEST_P(TextureOrientationTest, TextureAppearsUprightAndUnmirrored)
{
    // Texel rows top first: red, green / blue, white.
    IDirect3DTexture9* texture = MakeTexture(device, 2, 2, {kRed, kGreen, kBlue, kWhite});
    ASSERT_NE(texture, nullptr);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // Clamp addressing keeps sampling at the quad's edges from wrapping onto the opposite row or
    // column.
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);

    // With no transforms set, x and y act as clip space here. y = 1 is the top row, where v is 0,
    // and that is the first texel row (red, green).
    if (GetParam() == QuadKind::Transformed) {
        // u to the right, v downward, as the wall quads give them.
        const SheetVertex quad[4] = {{-1, -1, 0.5f, 0, 0, -1, 0, 1},
                                     {-1, 1, 0.5f, 0, 0, -1, 0, 0},
                                     {1, -1, 0.5f, 0, 0, -1, 1, 1},
                                     {1, 1, 0.5f, 0, 0, -1, 1, 0}};
        device->SetFVF(kSheetFvf);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SheetVertex)), D3D_OK);
    } else {
        // Covers the whole target with uv from 0 to 1. The white diffuse colour is ignored because
        // COLOROP selects only the texture.
        DrawRhwRect(device, 0, 0, kSize, kSize, kWhite);
    }

    // The probes are 16 pixels in from each corner, so each one falls in the middle of one texel's
    // quarter of the picture.
    EXPECT_COLOUR(Pixel(16, 16), kRed);
    EXPECT_COLOUR(Pixel(kSize - 16, 16), kGreen);
    EXPECT_COLOUR(Pixel(16, kSize - 16), kBlue);
    EXPECT_COLOUR(Pixel(kSize - 16, kSize - 16), kWhite);
    device->SetTexture(0, nullptr);
    // The texture is unbound first, so the test's own Release has to be the last one.
    EXPECT_EQ(texture->Release(), 0u);
}

INSTANTIATE_TEST_SUITE_P(BothVertexKinds, TextureOrientationTest,
                         ::testing::Values(QuadKind::Transformed, QuadKind::PreTransformed));

// ---- Culling, into the back buffer and into a texture ----------------------------------------

struct CullCase {
    const char* name;
    DWORD cullMode;
    bool clockwiseDrawn;
    bool counterClockwiseDrawn;
};

// Parameters are a cull case and whether to draw into a render-target texture (true) or the back
// buffer (false). This checks that culling does not flip when drawing into a texture.
class CullTest : public RenderTest, public ::testing::WithParamInterface<std::tuple<CullCase, bool>> {};

TEST_P(CullTest, RemovesTheTrianglesWoundAsTheModeSays)
{
    const auto& [c, intoTexture] = GetParam();
    IDirect3DTexture9* target = nullptr;
    IDirect3DSurface9* surface = nullptr;
    if (intoTexture) {
        // The texture is created with one level and must be in D3DPOOL_DEFAULT to be a render
        // target.
        ASSERT_EQ(device->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                        &target, nullptr),
                  D3D_OK);
        // Both branches hand back a referenced surface, and both are released at the end.
        target->GetSurfaceLevel(0, &surface);
    } else {
        device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface);
    }
    device->SetRenderTarget(0, surface);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    // D3DCULL_CCW removes counter-clockwise triangles and D3DCULL_CW removes clockwise ones, as
    // kCullCases lists.
    device->SetRenderState(D3DRS_CULLMODE, c.cullMode);
    // Depth is off, so the result depends only on culling and not on what the depth buffer holds.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);

    // Left half: clockwise on the screen (top, bottom right, bottom left); right half: counter-clockwise.
    const ColourVertex clockwise[3] = {
        {-0.5f, 0.9f, 0.5f, kRed}, {-0.1f, -0.9f, 0.5f, kRed}, {-0.9f, -0.9f, 0.5f, kRed}};
    // A mirror image of the clockwise triangle across x = 0. The reversed order on screen makes it
    // counter-clockwise.
    const ColourVertex counter[3] = {
        {0.5f, 0.9f, 0.5f, kGreen}, {0.1f, -0.9f, 0.5f, kGreen}, {0.9f, -0.9f, 0.5f, kGreen}};
    device->SetFVF(kColourFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, clockwise, sizeof(ColourVertex)), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counter, sizeof(ColourVertex)), D3D_OK);

    // Three quarters down is clip y -0.5, which crosses both triangles away from their edges. At
    // kSize/4 (clip x -0.5) it lies inside the left triangle, and at 3/4 inside the right one.
    const int row = static_cast<int>(kSize) * 3 / 4;
    EXPECT_COLOUR(SurfacePixel(surface, static_cast<int>(kSize) / 4, row), c.clockwiseDrawn ? kRed : kBlack);
    EXPECT_COLOUR(SurfacePixel(surface, static_cast<int>(kSize) * 3 / 4, row),
                  c.counterClockwiseDrawn ? kGreen : kBlack);

    // The back buffer is bound again before target is released. GetBackBuffer adds a reference,
    // which is dropped right after SetRenderTarget.
    IDirect3DSurface9* backBuffer = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    device->SetRenderTarget(0, backBuffer);
    backBuffer->Release();
    surface->Release();
    if (target) {
        // The surface from GetSurfaceLevel is released just above, so this Release returning 0
        // shows that nothing else still refers to the texture.
        EXPECT_EQ(target->Release(), 0u);
    }
}

const CullCase kCullCases[] = {
    {"None", D3DCULL_NONE, true, true},
    {"CounterClockwise", D3DCULL_CCW, true, false},
    {"Clockwise", D3DCULL_CW, false, true},
};

// Combining the three cull cases with both targets gives six tests. Names such as
// CounterClockwiseIntoTexture join the case's name and the target.
INSTANTIATE_TEST_SUITE_P(Modes, CullTest, ::testing::Combine(::testing::ValuesIn(kCullCases), ::testing::Bool()),
                         [](const auto& paramInfo) {
                             return std::string(std::get<0>(paramInfo.param).name) +
                                    (std::get<1>(paramInfo.param) ? "IntoTexture" : "IntoBackBuffer");
                         });

// ---- Depth -------------------------------------------------------------------------------------

struct DepthCase {
    const char* name;
    DWORD zEnable;
    DWORD zFunc;
    D3DCOLOR expected;  // red is drawn first and nearer, green second and farther
};

class DepthTest : public RenderTest, public ::testing::WithParamInterface<DepthCase> {};

// Red at z 0.3 is drawn first, then green at 0.6. With LESSEQUAL, 0.6 <= 0.3 is false, so red
// stays. ALWAYS lets green through, and with depth off the last quad drawn, green, wins.
TEST_P(DepthTest, FunctionDecidesWhichQuadStays)
{
    const DepthCase& c = GetParam();
    device->SetRenderState(D3DRS_ZENABLE, c.zEnable);
    device->SetRenderState(D3DRS_ZFUNC, c.zFunc);
    DrawClipQuad(device, 0.3f, kRed);
    DrawClipQuad(device, 0.6f, kGreen);
    EXPECT_COLOUR(Pixel(kSize / 2, kSize / 2), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Functions, DepthTest,
                         ::testing::Values(DepthCase{"LessEqual", D3DZB_TRUE, D3DCMP_LESSEQUAL, kRed},
                                           DepthCase{"Always", D3DZB_TRUE, D3DCMP_ALWAYS, kGreen},
                                           DepthCase{"Disabled", D3DZB_FALSE, D3DCMP_LESSEQUAL, kGreen}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Depth is cleared to 0.0 instead of the fixture's 1.0. z = 0 then passes LESSEQUAL (0 <= 0) and z
// = 0.01 fails. If z = 0 landed mid-range, red would fail too and the pixel would stay black.
TEST_F(RenderTest, DepthRangeIsZeroToOne)
{
    // Depth 0 is the near plane: it survives LESSEQUAL against a cleared 0.
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0);
    DrawClipQuad(device, 0.0f, kRed);
    DrawClipQuad(device, 0.01f, kGreen);
    EXPECT_COLOUR(Pixel(kSize / 2, kSize / 2), kRed);
}

// ---- Lighting ----------------------------------------------------------------------------------

struct LightCase {
    const char* name;
    bool lightOn;
    D3DVECTOR direction;
    D3DVECTOR normal;
    bool specular;
    bool normalize;
    D3DCOLOR expected;  // worked out by hand from Direct3D's lighting formula
};

class LightingTest : public RenderTest, public ::testing::WithParamInterface<LightCase> {};

// One directional light on a sheet facing the camera. Only the light's state, direction, normal
// length, specular and normalisation vary between cases.
TEST_P(LightingTest, ColourFollowsTheFixedFunctionFormula)
{
    const LightCase& c = GetParam();
    D3DMATERIAL9 material{};
    material.Diffuse = {0.5f, 0.25f, 0.0f, 1.0f};
    material.Ambient = {0.2f, 0.4f, 0.6f, 1.0f};
    material.Specular = {0.4f, 0.4f, 0.4f, 1.0f};
    material.Power = 4.0f;
    device->SetMaterial(&material);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    // The light's diffuse is 0.6 in every channel. Its specular is full white, so the material's
    // 0.4 alone scales the highlight.
    light.Diffuse = {0.6f, 0.6f, 0.6f, 0.0f};
    light.Specular = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = c.direction;
    device->SetLight(0, &light);
    device->LightEnable(0, c.lightOn);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    // 0x40 of 255 is 0.251, which multiplied by the material ambient gives the (13, 26, 38) base
    // every case starts from.
    device->SetRenderState(D3DRS_AMBIENT, 0x00404040);
    device->SetRenderState(D3DRS_SPECULARENABLE, c.specular);
    device->SetRenderState(D3DRS_NORMALIZENORMALS, c.normalize);
    // A viewer at infinity keeps the half vector the same at every vertex.
    device->SetRenderState(D3DRS_LOCALVIEWER, FALSE);

    // The same normal is used at all four corners, so the colour is flat and one centre pixel
    // stands for the sheet.
    const D3DVECTOR& n = c.normal;
    const SheetVertex quad[4] = {{-1, -1, 0.5f, n.x, n.y, n.z, 0, 0},
                                 {-1, 1, 0.5f, n.x, n.y, n.z, 0, 0},
                                 {1, -1, 0.5f, n.x, n.y, n.z, 0, 0},
                                 {1, 1, 0.5f, n.x, n.y, n.z, 0, 0}};
    // No uv in the FVF, so the texture stage has no coordinates and the vertex colour is what is
    // drawn.
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    // Drawn with the sheet's 32-byte stride: the stride comes from the call, not the format.
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SheetVertex)), D3D_OK);
    // Two traces. For SixtyDegrees, N.L = 0.5, giving (38, 19, 0) plus ambient, which is
    // 0xFF332D26. With specular, H is the normalised (0.866, 0, -1.5), so N.H = 0.866 and its
    // fourth power is 0.5625; times 0.4 that adds 57 per channel, giving 0xFF6C6660. A normal of
    // length 2 kept as it is doubles the diffuse part to 0xFFA66626.
    EXPECT_COLOUR(Pixel(kSize / 2, kSize / 2), c.expected);
}

// Material ambient x global ambient 0.251 = (13, 26, 38); diffuse (0.5, 0.25, 0) x 0.6 x N.L;
// specular 0.4 x (N.H)^4 added after the texture stage.
INSTANTIATE_TEST_SUITE_P(
    Cases, LightingTest,
    ::testing::Values(LightCase{"AmbientOnly", false, {0, 0, 1}, {0, 0, -1}, false, false, 0xFF0D1A26},
                      LightCase{"HeadOn", true, {0, 0, 1}, {0, 0, -1}, false, false, 0xFF594026},
                      LightCase{"SixtyDegrees", true, {-0.866025f, 0, 0.5f}, {0, 0, -1}, false, false, 0xFF332D26},
                      LightCase{"UnnormalisedDirection", true, {0, 0, 3}, {0, 0, -1}, false, false, 0xFF594026},
                      LightCase{"FacingAway", true, {0, 0, -1}, {0, 0, -1}, true, false, 0xFF0D1A26},
                      LightCase{"HeadOnSpecular", true, {0, 0, 1}, {0, 0, -1}, true, false, 0xFFBFA68C},
                      LightCase{
                          "SixtyDegreesSpecular", true, {-0.866025f, 0, 0.5f}, {0, 0, -1}, true, false, 0xFF6C6660},
                      LightCase{"LongNormalKept", true, {0, 0, 1}, {0, 0, -2}, false, false, 0xFFA66626},
                      LightCase{"LongNormalNormalised", true, {0, 0, 1}, {0, 0, -2}, false, true, 0xFF594026}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// ---- Pre-transformed text quads ----------------------------------------------------------------

TEST_F(RenderTest, PreTransformedQuadCoversExactlyItsPixels)
{
    // Edges at 10 and 30 across, 20 and 40 down, so pixels 10..29 by 20..39 are red.
    DrawRhwRect(device, 10, 20, 30, 40, kRed);
    struct Probe {
        int x, y;
        D3DCOLOR expected;
    };
    // Four inside corners, and the four pixels just outside, one past each edge, which must stay
    // the cleared black.
    const Probe probes[] = {{10, 20, kRed},  {29, 20, kRed},   {10, 39, kRed},   {29, 39, kRed},
                            {9, 20, kBlack}, {30, 20, kBlack}, {10, 19, kBlack}, {10, 40, kBlack}};
    for (const Probe& p : probes)
        EXPECT_COLOUR(Pixel(p.x, p.y), p.expected) << "at " << p.x << ", " << p.y;
}

// A 4 x 4 texture of three levels, each its own colour, sampled by stage 0
// with a point filter; drawn on a 64 x 64 pixel quad.
class MipLevelTest : public RenderTest {
protected:
    // Colour of each level, indexed by level. With three levels the sides are 4, 2 and 1.
    static constexpr D3DCOLOR kLevelColours[3] = {kRed, kGreen, kBlue};

    void SetUp() override
    {
        RenderTest::SetUp();
        // Three levels of a 4 x 4 texture: 4, 2 and 1 texels on a side. Managed pool, so the
        // levels can be locked and written.
        ASSERT_EQ(device->CreateTexture(4, 4, 3, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        device->SetTexture(0, texture);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        // Only the min filter is set. MIPFILTER keeps its default until a test sets it, which is
        // the first state the tests below check.
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device->SetFVF(kRhwFvf);
    }

    void TearDown() override
    {
        // texture stays null if creation failed in SetUp, and then there is nothing to unbind or
        // release.
        if (texture) {
            device->SetTexture(0, nullptr);
            EXPECT_EQ(texture->Release(), 0u);
        }
        RenderTest::TearDown();
    }

    // Writes the level's colour through a lock.
    void FillLevel(UINT level)
    {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
        // The level's side halves with each level: 4 >> 0 = 4, 4 >> 1 = 2, 4 >> 2 = 1.
        const UINT side = 4u >> level;
        // Rows are Pitch bytes apart, which may be more than side * 4, so the index uses Pitch / 4
        // texels per row.
        for (UINT y = 0; y < side; ++y)
            for (UINT x = 0; x < side; ++x)
                static_cast<D3DCOLOR*>(locked.pBits)[y * (locked.Pitch / 4) + x] = kLevelColours[level];
        texture->UnlockRect(level);
    }

    // The quad showing the texture `times` times across.
    void DrawRepeated(float times)
    {
        // 64 pixels wide with u from 0 to times. At 64 times across, 256 texels span 64 pixels, so
        // 4 texels fall on each pixel and a mip filter picks level 2 (1 x 1). At 32 times, 2 per
        // pixel picks level 1.
        const RhwVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1, kWhite, 0, 0},
                                   {63.5f, -0.5f, 0.5f, 1, kWhite, times, 0},
                                   {-0.5f, 63.5f, 0.5f, 1, kWhite, 0, times},
                                   {63.5f, 63.5f, 0.5f, 1, kWhite, times, times}};
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(RhwVertex)), D3D_OK);
    }

    IDirect3DTexture9* texture = nullptr;
};

// Levels written through locks are what a mip filter reads: 64 times across
// samples the 1 x 1 level, 32 times across the 2 x 2 one. The last level is
// written after a first draw without mips.
TEST_F(MipLevelTest, AMipFilterReadsTheLevelsWrittenThroughLocks)
{
    // Level 2 is still unwritten for this first draw. Without a mip filter only level 0 is read,
    // so the result is red anyway.
    FillLevel(0);
    FillLevel(1);
    DrawRepeated(64);
    EXPECT_COLOUR(Pixel(32, 32), kRed);

    FillLevel(2);
    // With a point mip filter the 4-texels-per-pixel draw reads level 2, which was written after
    // the earlier draw.
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    DrawRepeated(64);
    EXPECT_COLOUR(Pixel(32, 32), kBlue);
    DrawRepeated(32);
    EXPECT_COLOUR(Pixel(32, 32), kGreen);
}

// D3DSAMP_MAXMIPLEVEL names the largest level sampled, with a mip filter or
// without one, as Direct3D 9 samples: by default level 0; without a mip
// filter exactly the level named, magnified or not; past the last level the
// last; with a mip filter the levels from the named one down.
TEST_F(MipLevelTest, MaxMipLevelNamesTheLargestLevelSampled)
{
    for (UINT level = 0; level < 3; ++level)
        FillLevel(level);
    // Without a mip filter, even 4 texels to a pixel reads only level 0.
    DrawRepeated(64);
    EXPECT_COLOUR(Pixel(32, 32), kRed) << "the default state";

    struct Case {
        DWORD mipFilter, maxMipLevel;
        float times;
        D3DCOLOR expected;
    };
    // Traces: no mip filter with level 1 reads green whether minified (64) or magnified (1). Level
    // 7 is past the last level, so level 2 is read (blue). With a point mip filter and level 1,
    // magnified reads level 1 and 64 times reads level 2 (blue). The last case puts back level 0.
    const Case cases[] = {
        {D3DTEXF_NONE, 1, 64, kGreen}, {D3DTEXF_NONE, 1, 1, kGreen},  {D3DTEXF_NONE, 2, 1, kBlue},
        {D3DTEXF_NONE, 7, 64, kBlue},  {D3DTEXF_POINT, 1, 1, kGreen}, {D3DTEXF_POINT, 1, 64, kBlue},
        {D3DTEXF_NONE, 0, 64, kRed},
    };
    // The states stay set from one case to the next, so each case sets both states itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mip filter " << c.mipFilter << ", level " << c.maxMipLevel << ", "
                                        << c.times << " times across");
        device->SetSamplerState(0, D3DSAMP_MIPFILTER, c.mipFilter);
        device->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, c.maxMipLevel);
        DrawRepeated(c.times);
        EXPECT_COLOUR(Pixel(32, 32), c.expected);
    }
}

TEST_F(RenderTest, GlyphTexelsLandOnPixelsWithAlphaTestAndBlending)
{
    // A 4 x 1 glyph strip as the font makes it: white with 4-bit alpha 15, 0, 8, 15.
    IDirect3DTexture9* glyphs = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 1, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &glyphs, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(glyphs->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // A4R4G4B4 puts alpha in the top nibble. 0xFFFF is white with alpha 15, 0x0000 has alpha 0,
    // and 0x8FFF is white with alpha 8.
    const uint16_t texels[4] = {0xFFFF, 0x0000, 0x8FFF, 0xFFFF};
    std::memcpy(locked.pBits, texels, sizeof(texels));
    ASSERT_EQ(glyphs->UnlockRect(0), D3D_OK);

    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
    device->SetTexture(0, glyphs);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    // Texel alpha is multiplied by the vertex colour's alpha, and the result is tested and
    // blended. The texture's colour is white, so the red vertex colour shows through.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    // Alpha 0 fails GREATEREQUAL against reference 8 and leaves blue. Alpha 8 and 15 pass.
    device->SetRenderState(D3DRS_ALPHAREF, 0x08);
    // One pixel per texel: columns 40..43 on row 50.
    DrawRhwRect(device, 40, 50, 44, 51, kRed);

    EXPECT_COLOUR(Pixel(40, 50), kRed);
    EXPECT_COLOUR(Pixel(41, 50), kBlue);       // alpha 0 fails the test
    // Alpha 8/15 = 0.533, so red is 255 x 0.533 = 136 (0x88) and the blue kept is 255 x 0.467 =
    // 119 (0x77).
    EXPECT_COLOUR(Pixel(42, 50), 0xFF880077);  // alpha 8/15 blended over blue
    EXPECT_COLOUR(Pixel(43, 50), kRed);
    // Pixel 44 and row 51 lie just outside the 4 x 1 rectangle, so they show that no texel spills
    // past it.
    EXPECT_COLOUR(Pixel(44, 50), kBlue);
    EXPECT_COLOUR(Pixel(40, 51), kBlue);

    device->SetTexture(0, nullptr);
    EXPECT_EQ(glyphs->Release(), 0u);
}

TEST_F(RenderTest, ColourWriteMaskKeepsMaskedChannels)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED);
    DrawRhwRect(device, 0, 0, kSize, kSize, kWhite);
    // Only red is written, so white over blue gives red FF from the draw and blue FF kept, with
    // green 0.
    EXPECT_COLOUR(Pixel(kSize / 2, kSize / 2), 0xFFFF00FF);
    // Clears ignore the mask.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0);
    EXPECT_COLOUR(Pixel(kSize / 2, kSize / 2), kGreen);
}

TEST_F(RenderTest, ViewportLimitsClearsAndPlacesPreTransformedVertices)
{
    // A viewport of 64 x 64 at (32, 32) covers pixels 32..95 on both axes.
    const D3DVIEWPORT9 viewport{32, 32, 64, 64, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0);
    // Probes one pixel outside and one pixel inside each corner of the viewport show that the
    // clear stops exactly at its edges.
    EXPECT_COLOUR(Pixel(31, 31), kBlack);
    EXPECT_COLOUR(Pixel(32, 32), kGreen);
    EXPECT_COLOUR(Pixel(95, 95), kGreen);
    EXPECT_COLOUR(Pixel(96, 96), kBlack);
    // Screen coordinates stay screen coordinates inside a viewport.
    DrawRhwRect(device, 40, 40, 50, 50, kRed);
    EXPECT_COLOUR(Pixel(40, 40), kRed);
    // Pixel 39 is inside the viewport but left of the rectangle, so it keeps the viewport's green.
    EXPECT_COLOUR(Pixel(39, 40), kGreen);
}

// ---- Cube textures -----------------------------------------------------------------------------

TEST_F(RenderTest, CubeFacesKeepDirect3DOrientation)
{
    IDirect3DCubeTexture9* cube = nullptr;
    // A 64-pixel render-target cube with one level. Each face is then a surface that can be drawn
    // into.
    ASSERT_EQ(device->CreateCubeTexture(64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &cube, nullptr),
              D3D_OK);
    IDirect3DSurface9* depth = nullptr;
    // A depth surface of the faces' size is made for them, because the face draws below also clear
    // the Z buffer.
    ASSERT_EQ(device->CreateDepthStencilSurface(64, 64, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, TRUE, &depth, nullptr),
              D3D_OK);
    IDirect3DSurface9* savedTarget = nullptr;
    IDirect3DSurface9* savedDepth = nullptr;
    // The device's own target and depth surface are saved so they can be bound again after the
    // faces are drawn. The Get calls add references, which are released further down.
    device->GetRenderTarget(0, &savedTarget);
    device->GetDepthStencilSurface(&savedDepth);

    // Each face: its own colour below, and the upper half of the face's picture red.
    const D3DCOLOR faceColours[6] = {0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF, 0xFFFFFFFF};
    for (DWORD face = 0; face < 6; ++face) {
        IDirect3DSurface9* surface = nullptr;
        // Face indices 0..5 are taken as D3DCUBEMAP_FACES values, in +X, -X, +Y, -Y, +Z, -Z order,
        // which the lookup table below relies on.
        ASSERT_EQ(cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, &surface), D3D_OK);
        device->SetRenderTarget(0, surface);
        device->SetDepthStencilSurface(depth);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, faceColours[face], 1.0f, 0);
        // Clip y from 0 to 1 is the upper half of the picture, so on 64-row faces rows 0..31 turn
        // red and rows 32..63 keep the face's colour.
        const ColourVertex upperHalf[4] = {
            {-1, 0, 0.5f, kRed}, {-1, 1, 0.5f, kRed}, {1, 0, 0.5f, kRed}, {1, 1, 0.5f, kRed}};
        device->SetFVF(kColourFvf);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, upperHalf, sizeof(ColourVertex)), D3D_OK);
        // Row 0 of a face is the top of its picture.
        EXPECT_COLOUR(SurfacePixel(surface, 32, 8), kRed) << "face " << face;
        EXPECT_COLOUR(SurfacePixel(surface, 32, 56), faceColours[face]) << "face " << face;
        surface->Release();
    }
    device->SetRenderTarget(0, savedTarget);
    device->SetDepthStencilSurface(savedDepth);
    savedTarget->Release();
    savedDepth->Release();

    // Sample each face's centre column with Direct3D's cube lookup: the face
    // picture's top (v = 0) lies toward the face's "up" of the cube-face table.
    struct Lookup {
        float x, y, z;
        D3DCOLOR expected;
    };
    const Lookup lookups[] = {
        {1, 0.5f, 0, kRed},  {1, -0.5f, 0, faceColours[0]},   // +X: up is +y
        {-1, 0.5f, 0, kRed}, {-1, -0.5f, 0, faceColours[1]},  // -X: up is +y
        {0, 1, -0.5f, kRed}, {0, 1, 0.5f, faceColours[2]},    // +Y: up is -z
        {0, -1, 0.5f, kRed}, {0, -1, -0.5f, faceColours[3]},  // -Y: up is +z
        {0, 0.5f, 1, kRed},  {0, -0.5f, 1, faceColours[4]},   // +Z: up is +y
        {0, 0.5f, -1, kRed}, {0, -0.5f, -1, faceColours[5]},  // -Z: up is +y
    };
    // Pre-transformed position with a three-component texture coordinate, which gives the cube
    // lookup its direction.
    struct CubeVertex {
        float x, y, z, rhw;
        float u, v, w;
    };
    device->SetTexture(0, cube);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    // D3DFVF_TEXCOORDSIZE3(0) marks set 0 as three floats. Without it the w of CubeVertex would
    // not be read as part of the coordinate.
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0));
    for (const Lookup& l : lookups) {
        // Edges at -0.5 and 15.5 cover pixels 0..15. Every corner has the same direction, so the
        // whole quad samples one texel and pixel (8, 8) shows it.
        const CubeVertex quad[4] = {{-0.5f, 15.5f, 0.5f, 1, l.x, l.y, l.z},
                                    {-0.5f, -0.5f, 0.5f, 1, l.x, l.y, l.z},
                                    {15.5f, 15.5f, 0.5f, 1, l.x, l.y, l.z},
                                    {15.5f, -0.5f, 0.5f, 1, l.x, l.y, l.z}};
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(CubeVertex)), D3D_OK);
        EXPECT_COLOUR(Pixel(8, 8), l.expected) << "direction " << l.x << ", " << l.y << ", " << l.z;
    }
    device->SetTexture(0, nullptr);
    EXPECT_EQ(depth->Release(), 0u);
    EXPECT_EQ(cube->Release(), 0u);
}

TEST_F(RenderTest, ReflectionVectorOfAQuadFacingTheCameraLooksBehindIt)
{
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &cube, nullptr),
              D3D_OK);
    IDirect3DSurface9* savedTarget = nullptr;
    device->GetRenderTarget(0, &savedTarget);
    // Every face is red except -Z, so green at the centre can only come from a lookup toward -z.
    const D3DCOLOR faceColours[6] = {kRed, kRed, kRed, kRed, kRed, kGreen};  // -Z green
    for (DWORD face = 0; face < 6; ++face) {
        IDirect3DSurface9* surface = nullptr;
        cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, &surface);
        device->SetRenderTarget(0, surface);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, faceColours[face], 1.0f, 0);
        surface->Release();
    }
    // The saved target is bound again before being released, and no depth surface is swapped, so
    // the device's own one stays bound.
    device->SetRenderTarget(0, savedTarget);
    savedTarget->Release();

    device->SetTexture(0, cube);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // The coordinate is the camera-space reflection of the eye-to-vertex direction about the
    // normal. It has three components, so COUNT3 is set.
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
    // The normal (0, 0, -1) is already unit length.
    device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    // With identity transforms the view runs along +z and the normal (0, 0, -1) points back at the
    // camera. So the reflection of a direction near +z runs toward -z, which picks the -Z face.
    const SheetVertex quad[4] = {{-1, -1, 0.5f, 0, 0, -1, 0, 0},
                                 {-1, 1, 0.5f, 0, 0, -1, 0, 0},
                                 {1, -1, 0.5f, 0, 0, -1, 0, 0},
                                 {1, 1, 0.5f, 0, 0, -1, 0, 0}};
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SheetVertex)), D3D_OK);
    EXPECT_COLOUR(Pixel(kSize / 2, kSize / 2), kGreen);
    device->SetTexture(0, nullptr);
    EXPECT_EQ(cube->Release(), 0u);
}

}  // namespace
