// The device's life: creation checks, reference counts, reset, loss, and
// what it refuses.
#include "d3d9_test_support.h"

#include <SDL2/SDL.h>

#include "platform/win32/native_window.h"

#include <cstdlib>
#include <functional>
#include <string>

namespace {

// ---- Creation --------------------------------------------------------------------------------

struct CreateCase {
    // name becomes the test's suffix through the generator at the end of the instantiation.
    // refusal is the text LastRefusal must report afterwards.
    const char* name;
    const char* refusal;
    // Edits the valid default arguments (windowed parameters, focus window, behaviour flags,
    // device type) before CreateDevice runs.
    std::function<void(D3DPRESENT_PARAMETERS&, HWND&, DWORD&, D3DDEVTYPE&)> change;
    HRESULT expected;
};

class CreateDeviceTest : public ::testing::TestWithParam<CreateCase> {};

TEST_P(CreateDeviceTest, RefusesWhatItCannotHonour)
{
    const CreateCase& c = GetParam();
    TestWindow window(64, 64);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS params = WindowedParameters(window.Handle(), {64, 64});
    HWND focus = window.Handle();
    DWORD behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    D3DDEVTYPE type = D3DDEVTYPE_HAL;
    c.change(params, focus, behaviour, type);
    // Preset to a non-null value so the test proves a refused creation writes nullptr to the out
    // pointer.
    IDirect3DDevice9* device = reinterpret_cast<IDirect3DDevice9*>(1);
    EXPECT_EQ(d3d->CreateDevice(0, type, focus, behaviour, &params, &device), c.expected);
    EXPECT_EQ(LastRefusal(), c.refusal);
    EXPECT_EQ(device, nullptr);
    // A count of zero shows the refused creation kept no reference on the Direct3D object.
    EXPECT_EQ(d3d->Release(), 0u);
}

// Each case starts from a working windowed 64 by 64 HAL device with hardware vertex processing and
// changes one thing.
INSTANTIATE_TEST_SUITE_P(
    BadArguments, CreateDeviceTest,
    ::testing::Values(CreateCase{"NoWindow", "NoDeviceWindow",
                                 [](auto& p, HWND& focus, auto&, auto&) {
                                     p.hDeviceWindow = nullptr;
                                     focus = nullptr;
                                 },
                                 D3DERR_INVALIDCALL},
                      CreateCase{"UnknownWindow", "NoDeviceWindow",
                                 [](auto& p, HWND& focus, auto&, auto&) {
                                     p.hDeviceWindow = nullptr;
                                     // A handle naming no window the platform knows gets the same
                                     // refusal as having no window at all.
                                     focus = reinterpret_cast<HWND>(0x1234);
                                 },
                                 D3DERR_INVALIDCALL},
                      CreateCase{"NoVertexProcessing", "NotOneVertexProcessing",
                                 [](auto&, auto&, DWORD& b, auto&) { b = 0; }, D3DERR_INVALIDCALL},
                      CreateCase{"TwoVertexProcessings", "NotOneVertexProcessing",
                                 [](auto&, auto&, DWORD& b, auto&) {
                                     b = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING;
                                 },
                                 D3DERR_INVALIDCALL},
                      CreateCase{"SoftwareDevice", "DeviceTypeNotOffered",
                                 [](auto&, auto&, auto&, D3DDEVTYPE& deviceType) { deviceType = D3DDEVTYPE_SW; },
                                 D3DERR_NOTAVAILABLE},
                      CreateCase{"Multisampled", "Multisampled",
                                 [](auto& p, auto&, auto&, auto&) { p.MultiSampleType = D3DMULTISAMPLE_2_SAMPLES; },
                                 D3DERR_INVALIDCALL},
                      CreateCase{"WindowedIntervalTwo", "WindowedIntervalUnsupported",
                                 [](auto& p, auto&, auto&, auto&) { p.PresentationInterval = D3DPRESENT_INTERVAL_TWO; },
                                 D3DERR_INVALIDCALL},
                      CreateCase{"UnknownDepthFormat", "AutoDepthFormatUnknown",
                                 [](auto& p, auto&, auto&, auto&) { p.AutoDepthStencilFormat = D3DFMT_D32; },
                                 D3DERR_INVALIDCALL},
                      CreateCase{"TwoBackBuffers", "SeveralBackBuffers",
                                 [](auto& p, auto&, auto&, auto&) { p.BackBufferCount = 2; }, D3DERR_INVALIDCALL},
                      CreateCase{"FullScreenModeTheDisplayLacks", "NoSuchFullScreenMode",
                                 [](auto& p, auto&, auto&, auto&) {
                                     // Full screen needs a mode the display lists, and 123 by 45
                                     // is not one of them.
                                     p.Windowed = FALSE;
                                     p.BackBufferWidth = 123;
                                     p.BackBufferHeight = 45;
                                 },
                                 D3DERR_INVALIDCALL},
                      CreateCase{"AbsurdBackBuffer", "BackBufferTooLarge",
                                 [](auto& p, auto&, auto&, auto&) { p.BackBufferWidth = 1u << 30; },
                                 D3DERR_INVALIDCALL}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(WindowedDeviceTest, ZeroSizeTakesTheWindowsAndFormatTheDesktops)
{
    TestWindow window(96, 80);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    // A zero size takes the window's 96 by 80 client area. An UNKNOWN format takes the desktop's
    // format, which this test expects to be X8R8G8B8.
    D3DPRESENT_PARAMETERS params = WindowedParameters(window.Handle(), {0, 0});
    params.BackBufferFormat = D3DFMT_UNKNOWN;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, window.Handle(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device),
        D3D_OK);
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    D3DSURFACE_DESC desc{};
    backBuffer->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 96u);
    EXPECT_EQ(desc.Height, 80u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(desc.Usage, D3DUSAGE_RENDERTARGET);
    // CreateDevice writes the chosen size back into the caller's parameters.
    EXPECT_EQ(params.BackBufferWidth, 96u);
    backBuffer->Release();
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);
}

TEST(FullScreenDeviceTest, CoversTheMonitorInTheDesktopMode)
{
    TestWindow window(64, 64);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DDISPLAYMODE desktop{};
    d3d->GetAdapterDisplayMode(0, &desktop);
    // Full screen at the desktop's own size and refresh rate, so the mode is one the display
    // lists. The interval is reset to DEFAULT for full screen.
    D3DPRESENT_PARAMETERS params = WindowedParameters(window.Handle(), {desktop.Width, desktop.Height});
    params.Windowed = FALSE;
    params.FullScreen_RefreshRateInHz = desktop.RefreshRate;
    params.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, window.Handle(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
        D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);
}

TEST(FullScreenDeviceTest, ResetSwitchesBetweenWindowAndFullScreen)
{
    TestWindow window(64, 64);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS params = WindowedParameters(window.Handle(), {64, 64});
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, window.Handle(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
        D3D_OK);
    // SdlWindowOf maps the handle back to its SDL window, so the SDL flags show what creation and
    // Reset did to the window.
    EXPECT_FALSE(SDL_GetWindowFlags(SdlWindowOf(window.Handle())) & SDL_WINDOW_FULLSCREEN);

    D3DDISPLAYMODE desktop{};
    d3d->GetAdapterDisplayMode(0, &desktop);
    D3DPRESENT_PARAMETERS full = WindowedParameters(window.Handle(), {desktop.Width, desktop.Height});
    full.Windowed = FALSE;
    full.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    ASSERT_EQ(device->Reset(&full), D3D_OK);
    EXPECT_TRUE(SDL_GetWindowFlags(SdlWindowOf(window.Handle())) & SDL_WINDOW_FULLSCREEN);
    IDirect3DSurface9* backBuffer = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    D3DSURFACE_DESC desc{};
    backBuffer->GetDesc(&desc);
    // The back buffer is released before the next Reset, because a held device surface makes Reset
    // refuse with OwnSurfacesHeld.
    backBuffer->Release();
    EXPECT_EQ(desc.Width, desktop.Width);
    EXPECT_EQ(desc.Height, desktop.Height);

    // Resetting with the original windowed parameters clears the full-screen flag again.
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_FALSE(SDL_GetWindowFlags(SdlWindowOf(window.Handle())) & SDL_WINDOW_FULLSCREEN);
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);
}

// ---- Reference counts -----------------------------------------------------------------------

TEST_F(DeviceTest, ObjectsHoldTheDeviceUntilReleased)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(
        device->CreateVertexBuffer(9600, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &buffer, nullptr),
        D3D_OK);
    IDirect3DSurface9* backBuffer = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    // The device's count is 1 from the fixture, plus one each for the texture, the vertex buffer
    // and the back buffer: 4. AddRef makes it 5.
    EXPECT_EQ(device->AddRef(), 5u);
    EXPECT_EQ(device->Release(), 4u);

    // A level shares its texture's count.
    IDirect3DSurface9* level = nullptr;
    // GetSurfaceLevel raises the texture's own count from 1 to 2. AddRef then gives 3, Release
    // gives 2, and releasing the level gives 1.
    ASSERT_EQ(texture->GetSurfaceLevel(1, &level), D3D_OK);
    EXPECT_EQ(texture->AddRef(), 3u);
    EXPECT_EQ(texture->Release(), 2u);
    EXPECT_EQ(level->Release(), 1u);

    // Binding does not count.
    device->SetTexture(0, texture);
    device->SetStreamSource(0, buffer, 0, 28);
    // Bound objects still reach zero, because SetTexture and SetStreamSource took no reference.
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(buffer->Release(), 0u);
    EXPECT_EQ(backBuffer->Release(), 1u);
}

// ---- Textures -------------------------------------------------------------------------------

TEST_F(DeviceTest, FullMipChainHasEveryLevel)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(256, 64, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    // Levels = 0 asks for the full chain. 256 by 64 halves down to 1 by 1 in 8 steps, giving 9
    // levels; height stays at 1 from level 6 on.
    ASSERT_EQ(texture->GetLevelCount(), 9u);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(2, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Height, 16u);
    ASSERT_EQ(texture->GetLevelDesc(8, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 1u);
    EXPECT_EQ(desc.Height, 1u);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(texture->GetLevelDesc(9, &desc), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), "LevelOutOfRange");
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(3, &locked, nullptr, 0), D3D_OK);
    // Level 3 is 32 by 8. Four bytes per X8R8G8B8 texel give a pitch of 128.
    EXPECT_EQ(locked.Pitch, 32 * 4);
    EXPECT_EQ(texture->UnlockRect(3), D3D_OK);
    EXPECT_EQ(texture->Release(), 0u);
}

struct LockCase {
    const char* name;
    const char* refusal;
    std::function<HRESULT(IDirect3DDevice9*)> call;
};

class BadCallTest : public DeviceTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(BadCallTest, IsAnInvalidCallThatSaysWhyWhenAsked)
{
    // QUIB_DEBUG=1 makes refusals write to stderr. It is set only around the call, so later tests
    // run without it.
    setenv("QUIB_DEBUG", "1", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(GetParam().call(device), D3DERR_INVALIDCALL);
    const std::string written = testing::internal::GetCapturedStderr();
    unsetenv("QUIB_DEBUG");
    EXPECT_EQ(LastRefusal(), GetParam().refusal);
    // The logged line has the form " refused (<code>, <refusal>): " followed by the detail.
    EXPECT_NE(written.find(std::string(" refused (0x8876086C, ") + GetParam().refusal + "): "), std::string::npos)
        << written;
}

// Wraps a call in a 16 by 16, one-level, managed A8R8G8B8 texture that is released afterwards. The
// result of CreateTexture is not checked.
HRESULT WithManagedTexture(IDirect3DDevice9* device, const std::function<HRESULT(IDirect3DTexture9*)>& call)
{
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    const HRESULT hr = call(texture);
    texture->Release();
    return hr;
}

struct BareVertex {
    float x, y, z;
};

INSTANTIATE_TEST_SUITE_P(
    Calls, BadCallTest,
    ::testing::Values(
        LockCase{"LockPastTheLastLevel", "LevelOutOfRange",
                 [](IDirect3DDevice9* d) {
                     return WithManagedTexture(d, [](IDirect3DTexture9* texture) {
                         D3DLOCKED_RECT r;
                         // The texture was created with one level, so level 1 is past the end.
                         return texture->LockRect(1, &r, nullptr, 0);
                     });
                 }},
        LockCase{"LockTwice", "AlreadyLocked",
                 [](IDirect3DDevice9* d) {
                     return WithManagedTexture(d, [](IDirect3DTexture9* texture) {
                         D3DLOCKED_RECT r;
                         texture->LockRect(0, &r, nullptr, 0);
                         const HRESULT hr = texture->LockRect(0, &r, nullptr, 0);
                         texture->UnlockRect(0);
                         return hr;
                     });
                 }},
        LockCase{"LockOutsideTheLevel", "LockRectOutside",
                 [](IDirect3DDevice9* d) {
                     return WithManagedTexture(d, [](IDirect3DTexture9* texture) {
                         D3DLOCKED_RECT r;
                         // Right edge 17 lies past the level's 16 texels.
                         const RECT outside{8, 8, 17, 12};
                         return texture->LockRect(0, &r, &outside, 0);
                     });
                 }},
        LockCase{"UnlockUnlocked", "NotLocked",
                 [](IDirect3DDevice9* d) {
                     return WithManagedTexture(d, [](IDirect3DTexture9* texture) { return texture->UnlockRect(0); });
                 }},
        LockCase{"LockRenderTarget", "TextureNotLockable",
                 [](IDirect3DDevice9* d) {
                     IDirect3DTexture9* texture = nullptr;
                     // A default-pool render-target texture cannot be locked.
                     d->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &texture,
                                      nullptr);
                     D3DLOCKED_RECT r;
                     const HRESULT hr = texture->LockRect(0, &r, nullptr, 0);
                     texture->Release();
                     return hr;
                 }},
        LockCase{"TextureInUnsupportedFormat", "TextureFormatUnsupported",
                 [](IDirect3DDevice9* d) {
                     IDirect3DTexture9* texture = nullptr;
                     // R5G6B5 is not among the texture formats the device accepts.
                     return d->CreateTexture(16, 16, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture, nullptr);
                 }},
        LockCase{"TooManyLevels", "MoreLevelsThanChain",
                 [](IDirect3DDevice9* d) {
                     IDirect3DTexture9* texture = nullptr;
                     // A 16 by 16 chain has five levels (16, 8, 4, 2, 1), so six are too many.
                     return d->CreateTexture(16, 16, 6, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
                 }},
        LockCase{"ManagedRenderTargetCube", "TargetNotInDefaultPool",
                 [](IDirect3DDevice9* d) {
                     IDirect3DCubeTexture9* texture = nullptr;
                     // A render-target cube must live in the default pool.
                     return d->CreateCubeTexture(16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED,
                                                 &texture, nullptr);
                 }},
        LockCase{"RenderTargetThatCannotBeRenderedTo", "SurfaceNotRenderTarget",
                 [](IDirect3DDevice9* d) {
                     IDirect3DTexture9* texture = nullptr;
                     d->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
                     IDirect3DSurface9* s = nullptr;
                     texture->GetSurfaceLevel(0, &s);
                     // A level of a plain managed texture lacks render-target usage and cannot be
                     // a render target.
                     const HRESULT hr = d->SetRenderTarget(0, s);
                     s->Release();
                     texture->Release();
                     return hr;
                 }},
        LockCase{"IndexPastTheVertices", "IndexOutsideVertices",
                 [](IDirect3DDevice9* d) {
                     const BareVertex v[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
                     // Index 3 refers to a fourth vertex. With NumVertices 3, only indices 0 to 2
                     // exist.
                     const uint16_t indices[3] = {0, 1, 3};
                     d->SetFVF(D3DFVF_XYZ);
                     return d->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices, D3DFMT_INDEX16, v,
                                                      sizeof(BareVertex));
                 }},
        LockCase{"StrideShorterThanTheFormat", "StrideTooSmall",
                 [](IDirect3DDevice9* d) {
                     const BareVertex v[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
                     d->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
                     // XYZ with NORMAL needs 24 bytes per vertex, but the stride is 12.
                     return d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(BareVertex));
                 }},
        LockCase{"NoVertexFormat", "VertexFormatUnsupported",
                 [](IDirect3DDevice9* d) {
                     const BareVertex v[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
                     d->SetFVF(0);
                     // FVF 0 gives the draw no vertex format.
                     return d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(BareVertex));
                 }},
        LockCase{"DrawPastTheVertexBuffer", "DrawPastBuffer",
                 [](IDirect3DDevice9* d) {
                     IDirect3DVertexBuffer9* b = nullptr;
                     // The buffer holds 3 vertices. Starting at vertex 1, one triangle needs
                     // vertices 1 to 3, one past the end.
                     d->CreateVertexBuffer(3 * sizeof(BareVertex), D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &b, nullptr);
                     d->SetFVF(D3DFVF_XYZ);
                     d->SetStreamSource(0, b, 0, sizeof(BareVertex));
                     const HRESULT hr = d->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1);
                     b->Release();
                     return hr;
                 }},
        LockCase{"UnsupportedTextureOperation", "StateOutsideFixedFunction",
                 [](IDirect3DDevice9* d) {
                     const BareVertex v[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
                     d->SetFVF(D3DFVF_XYZ);
                     // DOTPRODUCT3 is refused at the draw that would use it, not when it is set.
                     d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3);
                     return d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(BareVertex));
                 }},
        LockCase{"VertexShader", "ShadersNotEmulated",
                 [](IDirect3DDevice9* d) { return d->SetVertexShader(reinterpret_cast<IDirect3DVertexShader9*>(8)); }},
        LockCase{"ClearDepthWithoutDepthSurface", "NoDepthStencil",
                 [](IDirect3DDevice9* d) {
                     // With no depth surface bound, there is nothing for a depth clear to act on.
                     d->SetDepthStencilSurface(nullptr);
                     return d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
                 }},
        LockCase{"ClearStencilOfSixteenBitDepth", "NoStencil",
                 [](IDirect3DDevice9* d) { return d->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0); }},
        LockCase{"ViewportOutsideTheTarget", "ViewportOutsideTarget",
                 [](IDirect3DDevice9* d) {
                     // X = 100 plus width 64 lies outside the fixture's render target.
                     const D3DVIEWPORT9 v{100, 0, 64, 64, 0.0f, 1.0f};
                     return d->SetViewport(&v);
                 }},
        LockCase{"SceneInsideAScene", "SceneAlreadyBegun",
                 [](IDirect3DDevice9* d) {
                     d->BeginScene();
                     const HRESULT hr = d->BeginScene();
                     // EndScene closes the first scene, so the device is left outside a scene for
                     // later tests.
                     d->EndScene();
                     return hr;
                 }},
        LockCase{"PresentInsideAScene", "PresentInScene",
                 [](IDirect3DDevice9* d) {
                     d->BeginScene();
                     const HRESULT hr = d->Present(nullptr, nullptr, nullptr, nullptr);
                     d->EndScene();
                     return hr;
                 }},
        LockCase{"PresentWithRectangles", "PresentRectNotEmulated",
                 [](IDirect3DDevice9* d) {
                     const RECT r{0, 0, 8, 8};
                     // A source rectangle in Present is refused; only full-surface presents pass.
                     return d->Present(&r, nullptr, nullptr, nullptr);
                 }},
        LockCase{"WorldMatrixForBlending", "TransformNotKept",
                 [](IDirect3DDevice9* d) {
                     D3DMATRIX m{};
                     // D3DTS_WORLDMATRIX(1) is a blending world matrix, which the device does not
                     // keep.
                     return d->SetTransform(D3DTS_WORLDMATRIX(1), &m);
                 }}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// ---- Reset and loss ---------------------------------------------------------------------------

TEST_F(DeviceTest, ReleasingADeviceSurfaceOnceTooOftenIsReported)
{
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    backBuffer->Release();
    testing::internal::CaptureStderr();
    // The extra Release returns 0 and writes a warning instead of lowering the count further.
    EXPECT_EQ(backBuffer->Release(), 0u);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("released more often than it was taken"), std::string::npos);
}

TEST_F(DeviceTest, ResetRefusedWhileDefaultPoolObjectsLive)
{
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &buffer, nullptr), D3D_OK);
    IDirect3DStateBlock9* block = nullptr;
    device->BeginStateBlock();
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    // A state block counts like a default-pool object and blocks Reset until it is released.
    device->EndStateBlock(&block);

    D3DPRESENT_PARAMETERS params = WindowedParameters(window, {kSize, kSize});
    testing::internal::CaptureStderr();
    // The refused Reset leaves the device reporting DEVICENOTRESET until a Reset succeeds.
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
    // Said without QUIB_DEBUG: a refused reset leaves the program without a device.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("quib: Reset refused"), std::string::npos);
    EXPECT_EQ(LastRefusal(), "DefaultPoolObjectsAlive");
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(buffer->Release(), 0u);
    // Freeing the buffer is not enough while the state block lives.
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), "DefaultPoolObjectsAlive");
    EXPECT_EQ(block->Release(), 0u);

    IDirect3DSurface9* backBuffer = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    // A held back buffer blocks Reset with its own refusal, even after every default-pool object
    // is gone.
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), "OwnSurfacesHeld");
    backBuffer->Release();

    EXPECT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

TEST_F(DeviceTest, ResetKeepsManagedTexturesAndAppliesTheNewSize)
{
    // A managed 1 by 1 red texture survives the Reset below and can still be drawn.
    IDirect3DTexture9* texture = MakeTexture(device, 1, 1, {kRed});
    ASSERT_NE(texture, nullptr);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

    D3DPRESENT_PARAMETERS params = WindowedParameters(window, {64, 48});
    // After Reset, the viewport follows the new 64 by 48 back buffer.
    ASSERT_EQ(device->Reset(&params), D3D_OK);

    // States are back to their defaults after a reset.
    DWORD cull = 0;
    device->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CCW));
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 64u);
    EXPECT_EQ(viewport.Height, 48u);

    struct TexturedVertex {
        float x, y, z, rhw;
        float u, v;
    };
    // Pre-transformed corners offset by -0.5 cover the whole 64 by 48 target. With texture
    // coordinates from 0 to 1, every pixel samples the one red texel.
    const TexturedVertex quad[4] = {{-0.5f, 47.5f, 0.5f, 1, 0, 1},
                                    {-0.5f, -0.5f, 0.5f, 1, 0, 0},
                                    {63.5f, 47.5f, 0.5f, 1, 1, 1},
                                    {63.5f, -0.5f, 0.5f, 1, 1, 0}};
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->SetTexture(0, texture);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex)), D3D_OK);
    EXPECT_COLOUR(Pixel(32, 24), kRed);
    EXPECT_COLOUR(Pixel(63, 47), kRed);
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(DeviceTest, ForcedLossFollowsTheCooperativeLevelSequence)
{
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    // After a forced loss, Present and the first TestCooperativeLevel report DEVICELOST. Later
    // TestCooperativeLevel calls answer DEVICENOTRESET, repeatedly, until a Reset succeeds.
    D3D9TestForceDeviceLoss(device);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    // Drawing on a lost device is accepted and shows nothing.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

    D3DPRESENT_PARAMETERS params = WindowedParameters(window, {kSize, kSize});
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(DeviceTest, ResetBeforeTheDeviceCanBeResetReportsTheLoss)
{
    D3D9TestForceDeviceLoss(device);
    D3DPRESENT_PARAMETERS params = WindowedParameters(window, {kSize, kSize});
    // A refused reset is written even without the debug log.
    testing::internal::CaptureStderr();
    // A Reset while the device is still lost is refused with DEVICELOST. It moves the device on to
    // DEVICENOTRESET, so the second Reset succeeds.
    EXPECT_EQ(device->Reset(&params), D3DERR_DEVICELOST);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Reset refused"), std::string::npos);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Reset(&params), D3D_OK);
}

}  // namespace
