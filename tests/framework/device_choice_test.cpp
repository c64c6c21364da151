/*
 * Tests how the shell chooses device settings from a scripted Direct3D, and how it starts,
 * switches, resets and stops the device it then makes. DeviceChoiceTest first fills
 * ScriptedDirect3D with adapters, modes and device kinds, then runs the enumerator over them;
 * every Choose* call depends on that enumeration having run first. DeviceStartTest adds one
 * adapter offering HAL and then REF, chooses start settings in SetUp and stops the device in
 * TearDown. Results are read from the scripted creation records, the DeviceDouble made last, the
 * app's list of hook calls, and the message boxes recorded in `boxes`.
 */
#include "recording_app.h"
#include "scripted_direct3d.h"

#include <gtest/gtest.h>

namespace {

class DeviceChoiceTest : public FrameworkTest {
protected:
    // The enumerator must have its Direct3D and its acceptance callback before Enumerate runs. The
    // app's Direct3D pointer and its 640 by 480 client and window rectangles are set after
    // enumeration, ready for later choices and present parameters.
    void Enumerate()
    {
        app.enumerator.d3d = &d3d;
        app.enumerator.acceptDevice = AcceptDeviceByApp;
        app.enumerator.usesDepthBuffer = true;
        ASSERT_EQ(app.enumerator.Enumerate(), S_OK);
        app.d3d = &d3d;
        app.clientRect = RECT{0, 0, 640, 480};
        app.windowRect = RECT{0, 0, 640, 480};
    }
    // By default the adapter offers one HAL kind with capable caps. Enumerate runs at once, so
    // call this only after the adapter's data is final.
    void OneAdapter(D3DDISPLAYMODE desktop, std::vector<D3DDISPLAYMODE> modes,
                    std::vector<ScriptedDirect3D::DeviceKind> kinds = {
                        {D3DDEVTYPE_HAL, ScriptedDirect3D::CapableCaps()}})
    {
        d3d.adapters.push_back({desktop, std::move(modes), std::move(kinds)});
        Enumerate();
    }

    ScriptedDirect3D d3d;
    RecordingApp app;
};

TEST_F(DeviceChoiceTest, StartsFullScreenAtTheDesktopMode)
{
    // D24S8 is listed first, yet the test expects D16 to be chosen.
    d3d.depthFormats = {D3DFMT_D24S8, D3DFMT_D16};
    // The desktop mode, 1280 by 1024 at 60, also appears in the list, so full screen is expected
    // to take it rather than the 75 Hz entry.
    OneAdapter(Mode(1280, 1024, 60), {Mode(1024, 768, 60), Mode(1280, 1024, 60), Mode(1280, 1024, 75)});
    ASSERT_EQ(app.ChooseStartSettings(), S_OK);
    const DeviceSettings& s = app.settings;
    EXPECT_FALSE(s.isWindowed);
    EXPECT_EQ(s.fullScreen.displayMode.Width, 1280u);
    EXPECT_EQ(s.fullScreen.displayMode.Height, 1024u);
    EXPECT_EQ(s.fullScreen.displayMode.RefreshRate, 60u);
    EXPECT_EQ(s.fullScreen.combination->adapterFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(s.fullScreen.combination->backBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(s.fullScreen.depthStencilFormat, D3DFMT_D16);
    EXPECT_EQ(s.fullScreen.multisampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(s.fullScreen.vertexProcessing, VertexProcessingKind::PureHardware);
    EXPECT_EQ(s.fullScreen.presentInterval, static_cast<UINT>(D3DPRESENT_INTERVAL_DEFAULT));
    // The windowed half is chosen too, with the fastest interval offered.
    EXPECT_EQ(s.windowed.combination->backBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(s.windowed.presentInterval, static_cast<UINT>(D3DPRESENT_INTERVAL_IMMEDIATE));

    app.windowed = false;
    app.FillPresentParameters();
    EXPECT_EQ(app.presentParams.BackBufferWidth, 1280u);
    EXPECT_EQ(app.presentParams.FullScreen_RefreshRateInHz, 60u);
    EXPECT_EQ(app.presentParams.PresentationInterval, static_cast<UINT>(D3DPRESENT_INTERVAL_DEFAULT));
    EXPECT_EQ(app.presentParams.AutoDepthStencilFormat, D3DFMT_D16);
    // With a depth buffer in use, the only flag expected is the one that discards depth and
    // stencil.
    EXPECT_EQ(app.presentParams.Flags, static_cast<DWORD>(D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL));
    EXPECT_FALSE(app.presentParams.Windowed);
}

struct ModeChoiceCase {
    const char* name;
    std::vector<D3DDISPLAYMODE> modes;
    D3DDISPLAYMODE expected;
};

TEST_F(DeviceChoiceTest, DisplayModeChoiceRules)
{
    // Every case runs against a 1024 by 768 at 60 desktop. For example, in the second case no
    // exact match exists, and the entries 1024 wide are 768 at 70, 768 at 85 and 960 at 60, so the
    // last of these, 960 at 60, is expected.
    const ModeChoiceCase cases[] = {
        {"exact match wins over higher rates",
         {Mode(1024, 768, 85), Mode(1024, 768, 60), Mode(1024, 960, 60)},
         Mode(1024, 768, 60)},
        {"without exact match, the last of the desktop's width",
         {Mode(1024, 768, 70), Mode(1024, 768, 85), Mode(1024, 960, 60), Mode(1280, 1024, 60)},
         Mode(1024, 960, 60)},
        {"without the desktop's width, the first of the list",
         {Mode(800, 600, 60), Mode(1280, 1024, 60)},
         Mode(800, 600, 60)},
        {"modes of another format are skipped",
         {Mode(640, 480, 60, D3DFMT_R5G6B5), Mode(1024, 768, 60, D3DFMT_R5G6B5), Mode(1024, 768, 72)},
         Mode(1024, 768, 72)},
    };
    for (const ModeChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Direct3D and shell for each case keep one case's enumeration and settings from
        // leaking into the next.
        ScriptedDirect3D scripted;
        scripted.adapters.push_back(
            {Mode(1024, 768, 60), c.modes, {{D3DDEVTYPE_HAL, ScriptedDirect3D::CapableCaps()}}});
        RecordingApp shell;
        shell.enumerator.d3d = &scripted;
        ASSERT_EQ(shell.enumerator.Enumerate(), S_OK);
        shell.d3d = &scripted;
        ASSERT_TRUE(shell.ChooseFullScreenSettings(false, false));
        const D3DDISPLAYMODE& got = shell.settings.fullScreen.displayMode;
        EXPECT_EQ(got.Width, c.expected.Width);
        EXPECT_EQ(got.Height, c.expected.Height);
        EXPECT_EQ(got.RefreshRate, c.expected.RefreshRate);
        EXPECT_EQ(got.Format, c.expected.Format);
    }
}

TEST_F(DeviceChoiceTest, DesktopOutsideTheAllowedFormatsHasNoWindowedChoice)
{
    // A 16-bit desktop whose format no display mode shares.
    OneAdapter(Mode(1024, 768, 60, D3DFMT_A1R5G5B5), {Mode(1024, 768, 60)});
    // No windowed choice is possible on this desktop, yet full screen still finds the listed mode,
    // so start settings fall back to full screen.
    EXPECT_FALSE(app.ChooseWindowedSettings(false, false));
    EXPECT_TRUE(app.ChooseFullScreenSettings(false, false));
    EXPECT_EQ(app.ChooseStartSettings(), S_OK);
    EXPECT_FALSE(app.settings.isWindowed);
}

TEST_F(DeviceChoiceTest, HardwareIsPreferredOverReference)
{
    // REF is listed before HAL, so the HAL result cannot come from list order alone.
    OneAdapter(Mode(1024, 768, 60), {Mode(1024, 768, 60)},
               {{D3DDEVTYPE_REF, ScriptedDirect3D::CapableCaps()}, {D3DDEVTYPE_HAL, ScriptedDirect3D::CapableCaps()}});
    ASSERT_TRUE(app.ChooseWindowedSettings(false, false));
    EXPECT_EQ(app.settings.windowed.deviceKind->deviceType, D3DDEVTYPE_HAL);
    // The same choice with the second argument true is expected to land on REF.
    ASSERT_TRUE(app.ChooseWindowedSettings(false, true));
    EXPECT_EQ(app.settings.windowed.deviceKind->deviceType, D3DDEVTYPE_REF);
}

class DeviceStartTest : public DeviceChoiceTest {
protected:
    void SetUp() override
    {
        DeviceChoiceTest::SetUp();
        // HAL comes before REF here, so the first creation attempt is expected to be HAL.
        OneAdapter(
            Mode(1024, 768, 60), {Mode(1024, 768, 60)},
            {{D3DDEVTYPE_HAL, ScriptedDirect3D::CapableCaps()}, {D3DDEVTYPE_REF, ScriptedDirect3D::CapableCaps()}});
        ASSERT_EQ(app.ChooseStartSettings(), S_OK);
    }
    void TearDown() override
    {
        // The device is stopped before the base fixture's teardown runs, so each test ends holding
        // no device.
        app.StopDevice();
        DeviceChoiceTest::TearDown();
    }
};

TEST_F(DeviceStartTest, FailedHardwareCreationFallsBackToWindowedReferenceWithWarning)
{
    // Only HAL creations fail. The first attempt uses pure hardware vertex processing, and the
    // second is a windowed REF device that succeeds, with one warning box.
    d3d.failCreation = [](D3DDEVTYPE type) { return type == D3DDEVTYPE_HAL; };
    ASSERT_EQ(app.StartDevice(), S_OK);
    ASSERT_EQ(d3d.creations.size(), 2u);
    EXPECT_EQ(d3d.creations[0].type, D3DDEVTYPE_HAL);
    EXPECT_EQ(d3d.creations[0].behaviourFlags,
              static_cast<DWORD>(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE));
    EXPECT_EQ(d3d.creations[1].type, D3DDEVTYPE_REF);
    EXPECT_TRUE(d3d.creations[1].params.Windowed);
    EXPECT_TRUE(app.windowed);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type, MB_ICONWARNING | MB_OK);
    EXPECT_EQ(boxes[0].text,
              "Generic application error. Enable\ndebug output for detailed information.\n\nSwitching to the "
              "reference rasterizer,\na software device that implements the entire\nDirect3D feature set, but "
              "runs very slowly.");
    EXPECT_EQ(boxes[0].caption, "D3D9 Application");
}

struct HookFailureCase {
    const char* name;
    std::vector<std::pair<std::string, HRESULT>> failures;
    std::vector<std::string> calls;
    size_t creations;
};

TEST_F(DeviceStartTest, FailingHooksAreUndoneAtOnce)
{
    // Media-not-found and file-not-found end the start after one creation, with no fallback. Other
    // failures are undone and then retried once on the reference device, which fails the same way.
    const HookFailureCase cases[] = {
        {"create fails: destroy, no acquire, then the reference device",
         {{"CreateDeviceObjects", E_FAIL}},
         {"CreateDeviceObjects", "DestroyDeviceObjects", "CreateDeviceObjects", "DestroyDeviceObjects"},
         2},
        {"acquire fails: release, destroy, then the reference device",
         {{"AcquireVolatileObjects", E_FAIL}},
         {"CreateDeviceObjects", "AcquireVolatileObjects", "ReleaseVolatileObjects", "DestroyDeviceObjects",
          "CreateDeviceObjects", "AcquireVolatileObjects", "ReleaseVolatileObjects", "DestroyDeviceObjects"},
         2},
        {"missing media never falls back",
         {{"CreateDeviceObjects", D3DAPPERR_MEDIANOTFOUND}},
         {"CreateDeviceObjects", "DestroyDeviceObjects"},
         1},
        {"missing file never falls back",
         {{"CreateDeviceObjects", HRESULT_FILE_NOT_FOUND}},
         {"CreateDeviceObjects", "DestroyDeviceObjects"},
         1},
    };
    for (const HookFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by every case, so calls, creations and start settings are reset
        // before each one.
        app.calls.clear();
        d3d.creations.clear();
        app.failures = c.failures;
        ASSERT_EQ(app.ChooseStartSettings(), S_OK);
        EXPECT_TRUE(FAILED(app.StartDevice()));
        EXPECT_EQ(app.calls, c.calls);
        EXPECT_EQ(d3d.creations.size(), c.creations);
        EXPECT_EQ(app.device, nullptr);
        EXPECT_FALSE(app.objectsCreated);
        EXPECT_FALSE(app.objectsAcquired);
    }
}

TEST_F(DeviceStartTest, SwitchToWindowedAndBackResetsWithoutRecreating)
{
    ASSERT_EQ(app.StartDevice(), S_OK);
    ASSERT_FALSE(app.windowed);
    // The device is not owned through this pointer. The app holds the reference, and TearDown's
    // StopDevice releases it.
    DeviceDouble* device = d3d.lastDevice;
    app.calls.clear();

    // Each switch only resets the same device, and releases and re-acquires the volatile objects,
    // as the call list below shows. Device objects are never recreated.
    ASSERT_EQ(app.SwitchFullScreen(), S_OK);
    EXPECT_TRUE(app.windowed);
    EXPECT_TRUE(device->params.Windowed);
    ASSERT_EQ(app.SwitchFullScreen(), S_OK);
    EXPECT_FALSE(app.windowed);
    EXPECT_FALSE(device->params.Windowed);

    EXPECT_EQ(d3d.creations.size(), 1u);
    EXPECT_EQ(device->resets, 2);
    EXPECT_EQ(app.device, device);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"ReleaseVolatileObjects", "AcquireVolatileObjects",
                                                   "ReleaseVolatileObjects", "AcquireVolatileObjects"}));
    EXPECT_EQ(pauseCount, 1) << "the constructor's pause is the only one left";
}

TEST_F(DeviceStartTest, FailedSwitchShowsOneFatalMessageAndStaysPaused)
{
    ASSERT_EQ(app.StartDevice(), S_OK);
    ASSERT_EQ(app.SwitchFullScreen(), S_OK);
    ASSERT_TRUE(app.windowed);
    // From here on every reset is refused, so the next toggle toward full screen fails.
    d3d.lastDevice->resetResult = D3DERR_INVALIDCALL;
    int pausesBefore = pauseCount;

    // The command returns 0 and shows only the fatal reset message. It also adds one pause that is
    // never undone.
    EXPECT_EQ(app.HandleMessage(nullptr, WM_COMMAND, IDM_TOGGLEFULLSCREEN, 0), 0);
    ASSERT_EQ(boxes.size(), 1u) << "the command's own report of the failure is not shown";
    EXPECT_EQ(boxes[0].type, MB_ICONERROR | MB_OK);
    EXPECT_EQ(boxes[0].text, "Could not reset the Direct3D device.\n\nThis sample will now exit.");
    EXPECT_TRUE(app.windowed) << "a failed switch toward full screen returns to the window";
    EXPECT_EQ(pauseCount, pausesBefore + 1);
}

TEST_F(DeviceStartTest, ReleaseLeavingReferencesIsFatal)
{
    ASSERT_EQ(app.StartDevice(), S_OK);
    DeviceDouble* device = d3d.lastDevice;
    // The extra reference makes StopDevice's release leave a count above zero, which raises the
    // fatal box. The test then drops its own reference.
    device->AddRef();
    app.StopDevice();
    EXPECT_EQ(app.device, nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up).\n\nThis "
              "sample will now exit.");
    device->Release();
}

TEST_F(DeviceStartTest, LostDeviceIsResetBeforeDrawingAgain)
{
    ASSERT_EQ(app.StartDevice(), S_OK);
    DeviceDouble* device = d3d.lastDevice;
    app.SetPaused(false);
    app.calls.clear();

    // A lost device seen by Present sets `deviceLost`. Present is still counted, so it adds to the
    // two presents expected below.
    device->presentResult = D3DERR_DEVICELOST;
    // The sleeps give the timer some elapsed time. Without it, RunFrame would skip the frame
    // entirely.
    Sleep(2);
    ASSERT_EQ(app.RunFrame(), S_OK);
    EXPECT_TRUE(app.deviceLost);
    device->presentResult = D3D_OK;

    device->cooperativeLevel = D3DERR_DEVICELOST;
    Sleep(2);
    ASSERT_EQ(app.RunFrame(), S_OK);
    // While the device reports lost, nothing is drawn. Once it reports not reset, one reset
    // happens, releasing and re-acquiring the volatile objects before the next drawn frame.
    device->cooperativeLevel = D3DERR_DEVICENOTRESET;
    ASSERT_EQ(app.RunFrame(), S_OK);
    EXPECT_EQ(device->resets, 1);
    device->cooperativeLevel = D3D_OK;
    Sleep(2);
    ASSERT_EQ(app.RunFrame(), S_OK);
    EXPECT_FALSE(app.deviceLost);

    EXPECT_EQ(app.calls, (std::vector<std::string>{"StepFrame", "DrawFrame", "ReleaseVolatileObjects",
                                                   "AcquireVolatileObjects", "StepFrame", "DrawFrame"}));
    EXPECT_EQ(device->presents, 2);
    app.SetPaused(true);
}

// A window back from the taskbar at another size asks for a reset before the
// device can take one.
TEST_F(DeviceStartTest, ASizeChangeWhileTheDeviceIsLostWaitsForTheFrameLoopsReset)
{
    // A real 500 by 400 window gives OnClientSizeChange a new client size to read. It is attached
    // only after StartDevice has used the default rectangles.
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "LostDeviceTestWindow";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "LostDeviceTestWindow", "test", WS_POPUP, 0, 0, 500, 400, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(app.StartDevice(), S_OK);
    DeviceDouble* device = d3d.lastDevice;
    app.window = window;
    app.SetPaused(false);

    // A reset refused with device-lost is expected to leave the program running, with no message
    // box, and to mark the device lost.
    device->resetResult = D3DERR_DEVICELOST;
    EXPECT_EQ(app.OnClientSizeChange(), S_OK);
    EXPECT_TRUE(boxes.empty()) << "no message: the program goes on";
    EXPECT_TRUE(app.deviceLost);

    device->resetResult = D3D_OK;
    device->cooperativeLevel = D3DERR_DEVICENOTRESET;
    // The frame loop's reset succeeds here and picks up the 500 pixel width. This frame is not
    // presented, so only the next one counts toward the single present.
    ASSERT_EQ(app.RunFrame(), S_OK);
    EXPECT_EQ(device->params.BackBufferWidth, 500u) << "the reset takes the new size";
    device->cooperativeLevel = D3D_OK;
    Sleep(2);
    ASSERT_EQ(app.RunFrame(), S_OK);
    EXPECT_FALSE(app.deviceLost);
    EXPECT_EQ(device->presents, 1);

    app.SetPaused(true);
    // The app lets go of the window before it is destroyed.
    app.window = nullptr;
    DestroyWindow(window);
    UnregisterClassA("LostDeviceTestWindow", nullptr);
}

}  // namespace
