#include "shell/host_mode.h"

#include "platform/win32/close_signals.h"
#include "shell/black_window_class.h"
#include "shell/display_check.h"
#include "shell/hosted_saver_app.h"

namespace {

// Not the run-mode class: a hosted copy must not count for the single-instance rule.
constexpr char hostedWindowClassName[] = "Quib HostedWindowClass";

HWND CreateHostedWindow(HWND host, HINSTANCE instance)
{
    RegisterBlackWindowClass(hostedWindowClassName, MainWindowProc, instance, CS_OWNDC);
    RECT area{};
    GetClientRect(host, &area);
    return CreateWindowExA(0, hostedWindowClassName, "Quib", WS_CHILD | WS_VISIBLE, 0, 0, area.right, area.bottom, host,
                           nullptr, instance, nullptr);
}

// The scene in the host's window until it closes; the window, the device and
// the scene are gone on return.
int RunHostedApp(HWND host, HINSTANCE instance, bool showFps)
{
    HostedSaverApp app(showFps, HostedSaverApp::Input::None);
    app.window = CreateHostedWindow(host, instance);
    if (app.window == nullptr) {
        ComplainOnStderr("cannot draw into the host window");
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
    if (!StartHostedMode(request))
        return 1;
    if (!XDisplayOpens())
        return noXDisplayStatus;
    HWND host =
        request.window != 0 ? reinterpret_cast<HWND>(static_cast<uintptr_t>(request.window)) : GetDesktopWindow();
    if (host == nullptr || !IsWindow(host)) {
        ComplainOnStderr("the host window does not exist");
        return 1;
    }

    int exitCode = RunHostedApp(host, instance, request.showFps);
    // Closed and cleaned up after a signal: end by it, as a host expects of
    // its screensavers, so that it sees a normal end rather than an exit.
    if (exitCode == 0 && CloseSignalAsked() != 0)
        EndAsSignalled(CloseSignalAsked());
    return exitCode;
}
