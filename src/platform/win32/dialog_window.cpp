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

DialogWindowFixer::DialogWindowFixer(std::string caption) : caption_(std::move(caption))
{
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr)
        return;
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
    watcherDisplay = display_;
    forwardErrors = XSetErrorHandler(IgnoreWatcherErrors);
    previousHandler_ = forwardErrors;
    try {
        watcher_ = std::thread([this] { Watch(); });
    } catch (const std::system_error&) {
        // No thread to spare (memory is short): the box keeps SDL's own title.
        XSetErrorHandler(previousHandler_);
        watcherDisplay = nullptr;
        XCloseDisplay(display_);
        display_ = nullptr;
    }
}

DialogWindowFixer::~DialogWindowFixer()
{
    if (display_ == nullptr)
        return;
    stop_ = true;
    watcher_.join();
    XSetErrorHandler(previousHandler_);
    watcherDisplay = nullptr;
    XCloseDisplay(display_);
}

void DialogWindowFixer::Watch()
{
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!stop_ && std::chrono::steady_clock::now() < giveUp) {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != MapNotify)
                continue;
            if (NamedDialog(display_, event.xmap.window, caption_)) {
                Adopt(display_, event.xmap.window, caption_);
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
