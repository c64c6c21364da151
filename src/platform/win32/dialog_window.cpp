#include "platform/win32/dialog_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstring>
#include <system_error>

namespace {

// The watcher's connection; its errors (a window that vanished) are ignored.
std::atomic<Display*> watcherDisplay{nullptr};
int (*forwardErrors)(Display*, XErrorEvent*) = nullptr;

int IgnoreWatcherErrors(Display* display, XErrorEvent* error)
{
    if (display == watcherDisplay.load())
        return 0;
    return forwardErrors != nullptr ? forwardErrors(display, error) : 0;
}

bool NamedDialog(Display* display, Window window, const std::string& caption)
{
    Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    bool matches = false;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                           &remaining, &data) == Success &&
        data != nullptr && format == 8)
        matches = caption == std::string(reinterpret_cast<const char*>(data), count);
    if (data != nullptr)
        XFree(data);
    return matches;
}

void Adopt(Display* display, Window window, const std::string& caption)
{
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, XA_WM_NAME, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(caption.data()), static_cast<int>(caption.size()));
    XClassHint hint{const_cast<char*>("message-box"), const_cast<char*>("Quib")};
    XSetClassHint(display, window, &hint);
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XFlush(display);
}

}  // namespace

DialogWindowFixer::DialogWindowFixer(std::string title) : caption(std::move(title))
{
    display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    watcherDisplay = display;
    forwardErrors = XSetErrorHandler(IgnoreWatcherErrors);
    previousHandler = forwardErrors;
    try {
        watcher = std::thread([this] { Watch(); });
    } catch (const std::system_error&) {
        // No thread to spare (memory is short): the box keeps SDL's own title.
        XSetErrorHandler(previousHandler);
        watcherDisplay = nullptr;
        XCloseDisplay(display);
        display = nullptr;
    }
}

DialogWindowFixer::~DialogWindowFixer()
{
    if (display == nullptr)
        return;
    stop = true;
    watcher.join();
    XSetErrorHandler(previousHandler);
    watcherDisplay = nullptr;
    XCloseDisplay(display);
}

void DialogWindowFixer::Watch()
{
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!stop && std::chrono::steady_clock::now() < giveUp) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify)
                continue;
            if (NamedDialog(display, event.xmap.window, caption)) {
                Adopt(display, event.xmap.window, caption);
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
