/*
 * Relabels and focuses a message box that another process maps, from a watcher thread with its own
 * X connection. The constructor selects substructure events on the root, installs an error handler
 * that drops that connection's errors and passes others to the previous handler, starts the thread
 * with a small stack, and waits until it runs. The thread drains events every 10 ms for up to 10
 * seconds, under a fork hold-off, until a newly mapped window's _NET_WM_NAME equals the caption.
 * The destructor stops and joins the thread, then restores the handler and closes the connection.
 */
#include "platform/win32/dialog_window.h"

#include "platform/win32/fork_guard.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// The watcher's connection; its errors (a window that vanished) are ignored.
std::atomic<Display*> watcherDisplay{nullptr};
// The handler that was installed before ours; errors from every other connection go to it.
int (*forwardErrors)(Display*, XErrorEvent*) = nullptr;

int IgnoreWatcherErrors(Display* display, XErrorEvent* error)
{
    // Xlib calls the handler for any connection, so only errors on the watcher's own connection
    // are dropped here.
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
    // The title is compared byte for byte with the caption, and only when it comes back as 8-bit
    // data.
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                           &remaining, &data) == Success &&
        data != nullptr && format == 8)
        matches = caption == std::string(reinterpret_cast<const char*>(data), count);
    // Whatever the server returned is freed, even when it did not match.
    if (data != nullptr)
        XFree(data);
    return matches;
}

void Adopt(Display* display, Window window, const std::string& caption)
{
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    // The same caption bytes are written again, now typed UTF8_STRING.
    XChangeProperty(display, window, XA_WM_NAME, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(caption.data()), static_cast<int>(caption.size()));
    XClassHint hint{const_cast<char*>("message-box"), const_cast<char*>("Quib")};
    XSetClassHint(display, window, &hint);
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    // The watcher stops after adopting, so these requests are sent now.
    XFlush(display);
}

}  // namespace

DialogWindowFixer::DialogWindowFixer(std::string title) : caption(std::move(title))
{
    display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    // Substructure events on the root report each top-level window being mapped. The sync makes
    // the selection take effect before a box can appear.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    watcherDisplay = display;
    // Process-wide, so both the destructor and the failure path below restore the previous
    // handler.
    forwardErrors = XSetErrorHandler(IgnoreWatcherErrors);
    previousHandler = forwardErrors;
    // A small stack: the watcher only waits on the display, and with memory
    // short (when boxes are most likely) a default 8 MB one may not be had.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // 256 KiB.
    pthread_attr_setstacksize(&attributes, 256 << 10);
    const int failed = pthread_create(&watcher, &attributes, Watch, this);
    pthread_attr_destroy(&attributes);
    if (failed == 0) {
        // A thread still starting would not be held off a fork.
        started.acquire();
    } else {
        // No thread to spare: the box keeps SDL's own title.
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
    // The loop reads stop once per round, so the join waits at most one drain and one 10 ms sleep.
    stop = true;
    pthread_join(watcher, nullptr);
    XSetErrorHandler(previousHandler);
    watcherDisplay = nullptr;
    XCloseDisplay(display);
}

void* DialogWindowFixer::Watch(void* fixer)
{
    auto& self = *static_cast<DialogWindowFixer*>(fixer);
    self.started.release();
    // After this the watcher gives up, and a box still open keeps SDL's title.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!self.stop && std::chrono::steady_clock::now() < giveUp) {
        if (self.AdoptMappedDialog())
            return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
}

bool DialogWindowFixer::AdoptMappedDialog()
{
    // The hold-off covers the whole drain and is released when the function returns.
    const auto working = HoldOffForks();
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        // Every other event is discarded; only a window mapped with the caption as its title is
        // adopted.
        if (event.type == MapNotify && NamedDialog(display, event.xmap.window, caption)) {
            Adopt(display, event.xmap.window, caption);
            return true;
        }
    }
    return false;
}
