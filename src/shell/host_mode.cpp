#include "shell/host_mode.h"

#include "render/headless_frame.h"
#include "render/saver_app.h"
#include "scene/scene_state.h"
#include "shell/display_check.h"
#include "shell/frame_pacer.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// Not the run-mode class: a hosted copy must not count for the single-instance rule.
constexpr char hostedWindowClassName[] = "Quib HostedWindowClass";

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point time)
{
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

class HostedSaverApp final : public SaverApp {
public:
    explicit HostedSaverApp(bool fpsRequested) : showFps(fpsRequested)
    {
        hosted = true;
        startFullScreen = false;
        // The pointer belongs to the host: the scene sees it resting.
        SetPointerInput(nullptr);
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

    HostedSaverApp app(request.showFps);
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
