#include "shell/host_mode.h"

#include "shell/hosted_saver_app.h"

#include <cstdio>

namespace {

// Not the run-mode class: a hosted copy must not count for the single-instance rule.
constexpr char hostedWindowClassName[] = "Quib HostedWindowClass";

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
    HWND host =
        request.window != 0 ? reinterpret_cast<HWND>(static_cast<uintptr_t>(request.window)) : GetDesktopWindow();
    if (host == nullptr || !IsWindow(host)) {
        Complain(host == nullptr ? "cannot open the X display" : "the host window does not exist");
        return 1;
    }

    HostedSaverApp app(request.showFps, HostedSaverApp::Input::None);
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
