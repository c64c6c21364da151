// The Direct3D object: adapters, modes, format checks and caps as the
// display and the OpenGL driver really are.
#include "d3d9_test_support.h"

#include <SDL2/SDL.h>

namespace {

// Fixture giving each test its own IDirect3D9. TearDown expects Release to return 0, so a test
// that leaves extra references behind fails at teardown as well as in its own checks.
class ObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // D3D_SDK_VERSION is the one version these tests expect to be accepted.
        // RefusesOtherSdkVersions checks that other values yield nullptr.
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
    }
    void TearDown() override { EXPECT_EQ(d3d->Release(), 0u); }
    IDirect3D9* d3d = nullptr;
};

// Needs no fixture: a refused version yields no object, so there is nothing to release.
TEST(Direct3DCreate9Test, RefusesOtherSdkVersions)
{
    EXPECT_EQ(Direct3DCreate9(32), nullptr);
    EXPECT_EQ(Direct3DCreate9(0), nullptr);
}

TEST_F(ObjectTest, ReferenceCountIsReal)
{
    // The fixture's object starts with one reference, so AddRef returns 2 and the matching Release
    // returns 1. TearDown's Release then brings it to 0.
    EXPECT_EQ(d3d->AddRef(), 2u);
    EXPECT_EQ(d3d->Release(), 1u);
}

TEST_F(ObjectTest, AdaptersAreTheDisplaysWithTheirModes)
{
    // One adapter per SDL video display, so adapter indices run from 0 to the display count minus
    // 1.
    ASSERT_EQ(d3d->GetAdapterCount(), static_cast<UINT>(SDL_GetNumVideoDisplays()));
    D3DDISPLAYMODE desktop{};
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
    // The test display: 1280 x 1024 at 24 bits, which reports no refresh rate.
    EXPECT_EQ(desktop.Width, 1280u);
    EXPECT_EQ(desktop.Height, 1024u);
    EXPECT_EQ(desktop.RefreshRate, 0u);
    EXPECT_EQ(desktop.Format, D3DFMT_X8R8G8B8);

    // Modes are listed per format. The loop below walks indices 0 to count - 1, and every mode it
    // gets must carry the format it was asked for.
    const UINT count = d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8);
    ASSERT_GE(count, 1u);
    bool desktopListed = false;
    for (UINT i = 0; i < count; ++i) {
        D3DDISPLAYMODE mode{};
        ASSERT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, i, &mode), D3D_OK);
        EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
        // Only width and height are compared. The desktop reports refresh rate 0, so a listed mode
        // with a real rate still counts as the desktop's.
        desktopListed |= mode.Width == desktop.Width && mode.Height == desktop.Height;
    }
    EXPECT_TRUE(desktopListed);
    D3DDISPLAYMODE mode{};
    // count is one past the last index, so this is the first index out of range. LastRefusal must
    // then report NoSuchMode.
    EXPECT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, count, &mode), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), "NoSuchMode");
    // An unsupported format has no modes. The answer is a count of 0 rather than an error code.
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_R5G6B5), 0u);

    D3DADAPTER_IDENTIFIER9 identifier{};
    ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &identifier), D3D_OK);
    // Only checks that the description is non-empty; its text is not compared.
    EXPECT_NE(identifier.Description[0], '\0');
}

TEST_F(ObjectTest, UnknownAdapterIsAnInvalidCall)
{
    // Indices run from 0 to count - 1, so the count itself is the first adapter that does not
    // exist.
    const UINT missing = d3d->GetAdapterCount();
    D3DDISPLAYMODE mode{};
    D3DCAPS9 caps{};
    D3DADAPTER_IDENTIFIER9 identifier{};
    // A refusal counts only if it is D3DERR_INVALIDCALL and LastRefusal names NoSuchAdapter, so a
    // refusal for any other reason fails.
    const auto refusedFor = [](HRESULT hr) { return hr == D3DERR_INVALIDCALL && LastRefusal() == "NoSuchAdapter"; };
    EXPECT_TRUE(refusedFor(d3d->GetAdapterDisplayMode(missing, &mode)));
    EXPECT_TRUE(refusedFor(d3d->GetDeviceCaps(missing, D3DDEVTYPE_HAL, &caps)));
    EXPECT_TRUE(refusedFor(d3d->GetAdapterIdentifier(missing, 0, &identifier)));
    // GetAdapterModeCount returns a count with no HRESULT, so an unknown adapter shows up as 0
    // modes.
    EXPECT_EQ(d3d->GetAdapterModeCount(missing, D3DFMT_X8R8G8B8), 0u);
    EXPECT_TRUE(refusedFor(d3d->CheckDeviceType(missing, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE)));
}

TEST_F(ObjectTest, HardwareCapsReportWhatTheLayerDoes)
{
    D3DCAPS9 caps{};
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_HAL);
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP);
    // D3DPMISCCAPS_NULLREFERENCE must be clear, so the HAL caps do not describe a reference device
    // with nothing behind it.
    EXPECT_FALSE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_NULLREFERENCE);
    EXPECT_TRUE(caps.PresentationIntervals & D3DPRESENT_INTERVAL_IMMEDIATE);
    EXPECT_TRUE(caps.PresentationIntervals & D3DPRESENT_INTERVAL_ONE);
    // Only lower bounds: 2048 texels and 2 lights. The driver may report more.
    EXPECT_GE(caps.MaxTextureWidth, 2048u);
    EXPECT_GE(caps.MaxActiveLights, 2u);
}

TEST_F(ObjectTest, DeviceKindsOnASoftwareRasteriser)
{
    // Under Mesa's llvmpipe the driver is itself a software rasteriser, so REF is real.
    D3DCAPS9 caps{};
    // The same adapter answers for REF, and the caps it fills carry D3DDEVTYPE_REF rather than
    // HAL.
    EXPECT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3D_OK);
    EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_REF);
    // SW is refused with D3DERR_NOTAVAILABLE rather than D3DERR_INVALIDCALL: the adapter exists,
    // but this device kind does not.
    EXPECT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_SW, &caps), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_SW, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE), D3DERR_NOTAVAILABLE);
}

// One CheckDeviceFormat question and its expected answer. name only serves as the test's name.
struct FormatCase {
    const char* name;
    DWORD usage;
    D3DRESOURCETYPE type;
    D3DFORMAT format;
    HRESULT expected;
};

class CheckDeviceFormatTest : public ObjectTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(CheckDeviceFormatTest, AnswersForWhatCanBeCreated)
{
    const FormatCase& c = GetParam();
    // Every case is asked on adapter 0 for the HAL with an X8R8G8B8 display, so only usage,
    // resource type and format vary.
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.usage, c.type, c.format), c.expected);
}

// The test names come from each case's name field, so names must stay unique and contain only
// characters gtest accepts.
INSTANTIATE_TEST_SUITE_P(
    Formats, CheckDeviceFormatTest,
    ::testing::Values(
        FormatCase{"DepthD16", D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16, D3D_OK},
        FormatCase{"DepthD24S8", D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, D3D_OK},
        FormatCase{"DepthD15S1", D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D15S1, D3DERR_NOTAVAILABLE},
        FormatCase{"DepthD32", D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D32, D3DERR_NOTAVAILABLE},
        FormatCase{"ColourAsDepth", D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_X8R8G8B8, D3DERR_NOTAVAILABLE},
        FormatCase{"FontTexture", 0, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4, D3D_OK},
        FormatCase{"CubeTarget", D3DUSAGE_RENDERTARGET, D3DRTYPE_CUBETEXTURE, D3DFMT_X8R8G8B8, D3D_OK},
        FormatCase{"FontFormatAsTarget", D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4, D3DERR_NOTAVAILABLE},
        FormatCase{"SixteenBitTexture", 0, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5, D3DERR_NOTAVAILABLE}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(ObjectTest, DeviceChecksForTheEnumeration)
{
    // Windowed (FALSE) with matching display and back-buffer formats is accepted. R5G6B5 is
    // refused even windowed, in line with it having no modes.
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3D_OK);
    // Full screen (TRUE) accepts an A8R8G8B8 back buffer on an X8R8G8B8 display: the alpha channel
    // may differ.
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, TRUE), D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE), D3DERR_NOTAVAILABLE);
    // D16 matches an X8R8G8B8 target, while D32, also refused by CheckDeviceFormat, does not.
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D16), D3D_OK);
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D32),
              D3DERR_NOTAVAILABLE);
    DWORD quality = 0;
    // Without multisampling the driver reports exactly one quality level.
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_NONE, &quality),
              D3D_OK);
    EXPECT_EQ(quality, 1u);
    // Passing nullptr for the quality output is allowed. 4 samples is refused with
    // D3DERR_NOTAVAILABLE.
    EXPECT_EQ(
        d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_4_SAMPLES, nullptr),
        D3DERR_NOTAVAILABLE);
}

}  // namespace
