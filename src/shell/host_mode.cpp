#include "shell/host_mode.h"

#include "platform/win32/close_signals.h"
#include "render/headless_frame.h"
#include "render/saver_app.h"
#include "scene/scene_state.h"
#include "shell/display_check.h"
#include "shell/frame_pacer.h"

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <thread>
#include <unistd.h>

namespace {

// Not the run-mode class: a hosted copy must not count for the single-instance rule.
constexpr char hostedWindowClassName[] = "Quib HostedWindowClass";

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point time)
{
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

// Every bit of every value moves the result: the scene's generator carries
// only the seed's low bits into the numbers it draws.
uint32_t MixSeed(std::initializer_list<uint32_t> values)
{
    uint32_t seed = 0;
    for (uint32_t value : values) {
        seed = (seed ^ value) * 0x9E3779B1u;
        seed ^= seed >> 16;
    }
    return seed;
}

class HostedSaverApp final : public SaverApp {
public:
    explicit HostedSaverApp(bool fpsRequested) : showFps(fpsRequested)
    {
        hosted = true;
        startFullScreen = false;
        environmentMapDrawnOnce = true;
        // The pointer belongs to the host: the scene sees it resting.
        SetPointerInput(nullptr);
    }

    // A host starts one copy per monitor, all in the same second: the
    // process and its window set each copy's scene apart.
    uint32_t SceneSeed() const override
    {
        return MixSeed({SaverApp::SceneSeed(), static_cast<uint32_t>(getpid()),
                        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window))});
    }

    HRESULT InitSceneOnce() override
    {
        HRESULT hr = SaverApp::InitSceneOnce();
        if (showFps)
            sceneState.showStats = 1;
        return hr;
    }

    // Waits for the frame's turn, then runs the steps that are due: all but
    // the last as headless frames, the last as this frame's step, so that the
    // sequence is the same as one step per frame.
    HRESULT StepFrame() override
    {
        std::this_thread::sleep_until(Clock::time_point(
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(pacer.NextFrameAt()))));
        int steps = pacer.StartFrame(Seconds(Clock::now()));
        for (int i = 1; i < steps; ++i)
            RunHeadlessFrame(sceneState);
        return SaverApp::StepFrame();
    }

private:
    bool showFps;
    FramePacer pacer;
};

void Complain(const char* text)
{
    std::fprintf(stderr, "Quib: %s\n", text);
}

HWND CreateHostedWindow(HWND host, HINSTANCE instance)
{
    WNDCLASSA windowClass{};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = nullptr;  // the host's cursor shows through
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = hostedWindowClassName;
    RegisterClassA(&windowClass);
    RECT area{};
    GetClientRect(host, &area);
    return CreateWindowExA(0, hostedWindowClassName, "Quib", WS_CHILD | WS_VISIBLE, 0, 0, area.right, area.bottom, host,
                           nullptr, instance, nullptr);
}

// The scene in the host's window until it closes; the window, the device and
// the scene are gone on return.
int RunHostedApp(HWND host, HINSTANCE instance, bool showFps)
{
    HostedSaverApp app(showFps);
    app.window = CreateHostedWindow(host, instance);
    if (app.window == nullptr) {
        Complain("cannot draw into the host window");
        return 1;
    }
    HRESULT hr = app.StartRunMode(instance);
    if (SUCCEEDED(hr))
        app.RunLoop();
    return FAILED(hr) || fatalShown ? 1 : 0;
}

}  // namespace

int RunHostMode(const HostRequest& request, HINSTANCE instance)
{
    // The same text a dialog would show, where a locked screen can have none.
    SetMessageBoxObserver([](const MessageBoxShown& box) {
        std::fprintf(stderr, "%s: %s\n", box.caption.c_str(), box.text.c_str());
        return true;
    });
    if (!request.error.empty()) {
        Complain(request.error.c_str());
        return 1;
    }
    if (!XDisplayOpens())
        return noXDisplayStatus;
    HWND host =
        request.window != 0 ? reinterpret_cast<HWND>(static_cast<uintptr_t>(request.window)) : GetDesktopWindow();
    if (host == nullptr || !IsWindow(host)) {
        Complain("the host window does not exist");
        return 1;
    }

    int exitCode = RunHostedApp(host, instance, request.showFps);
    // Closed and cleaned up after a signal: end by it, as a host expects of
    // its screensavers, so that it sees a normal end rather than an exit.
    if (exitCode == 0 && CloseSignalAsked() != 0)
        EndAsSignalled(CloseSignalAsked());
    return exitCode;
}
