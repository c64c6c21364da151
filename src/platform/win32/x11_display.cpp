/*
 * Owns a lazily opened X connection and the process-wide handling of a lost display. An Xlib I/O
 * error handler and SIGSEGV/SIGBUS handlers end the process with _exit(1) once the server is gone.
 * XErrorTrap installs a handler that only sets a flag, and it syncs first so that only errors from
 * requests inside its scope are caught. The query helpers wrap their requests in a trap and report
 * a vanished window as a failure.
 */
#include "platform/win32/x11_display.h"

#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iterator>

#include "platform/win32/lost_display.h"
#include "platform/win32/sdl_video.h"

namespace {

// One flag shared by every trap; each trap clears it when it is constructed.
bool trappedError = false;

int RecordError(Display*, XErrorEvent*)
{
    trappedError = true;
    return 0;
}

// Held in a global, so its destructor closes the connection at exit. The tried flag makes the open
// happen at most once, even when it failed.
struct OwnConnection {
    Display* display = nullptr;
    bool tried = false;
    ~OwnConnection()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
};

OwnConnection ownConnection;

int EndOnLostDisplay(Display*)
{
    // _exit skips atexit handlers and static destructors, which could otherwise block on the dead
    // connection.
    _exit(1);
}

// Once the server has gone, the socket reports a hang-up whatever is still
// unread in it. Safe in a signal handler.
bool ServerGone(Display* display)
{
    if (display == nullptr)
        return false;
    pollfd source{ConnectionNumber(display), POLLIN, 0};
    // A zero timeout makes this check return at once.
    return poll(&source, 1, 0) > 0 && (source.revents & (POLLHUP | POLLERR)) != 0;
}

bool DisplayLost()
{
    return ServerGone(ownConnection.display) || ServerGone(SdlXDisplay());
}

constexpr int faultSignals[] = {SIGSEGV, SIGBUS};
// Indexed like faultSignals, so a fault that is not caused by a lost display can be handed back to
// the action that was there before.
struct sigaction previousFaultActions[std::size(faultSignals)];

// The GL driver talks to the server without Xlib, and may fault on the
// answer of a dead connection. Any other fault is left to end the process as
// it would have: the faulting instruction runs again under the old action.
void EndFaultOfLostDisplay(int signal, siginfo_t*, void*)
{
    if (DisplayLost())
        _exit(1);
    // Restoring the previous action and returning makes the faulting instruction run again and
    // fault under that action.
    for (size_t i = 0; i < std::size(faultSignals); ++i)
        if (faultSignals[i] == signal)
            sigaction(signal, &previousFaultActions[i], nullptr);
}

}  // namespace

Display* OwnXDisplay()
{
    // The lost-display handlers are installed before the open is tried. Without DISPLAY no
    // connection is attempted, and null stays the answer.
    if (!ownConnection.tried) {
        ownConnection.tried = true;
        EndProcessWhenDisplayIsLost();
        if (std::getenv("DISPLAY") != nullptr)
            ownConnection.display = XOpenDisplay(nullptr);
    }
    return ownConnection.display;
}

void EndProcessWhenDisplayIsLost()
{
    // The I/O handler is set again on every call. The signal handlers are set only once; a second
    // install would save this layer's own handler as the previous action.
    XSetIOErrorHandler(EndOnLostDisplay);
    static bool faultsHandled = false;
    if (faultsHandled)
        return;
    faultsHandled = true;
    struct sigaction action {};
    action.sa_sigaction = EndFaultOfLostDisplay;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(faultSignals); ++i)
        sigaction(faultSignals[i], &action, &previousFaultActions[i]);
}

void EndProcessIfDisplayLost()
{
    if (DisplayLost())
        _exit(1);
}

XErrorTrap::XErrorTrap(Display* connection) : display(connection)
{
    // Syncing before swapping handlers sends errors from earlier requests to the previous handler,
    // not to this trap.
    XSync(display, False);
    trappedError = false;
    previous = XSetErrorHandler(RecordError);
}

XErrorTrap::~XErrorTrap()
{
    // Syncing before restoring makes errors from the trap's own requests arrive while RecordError
    // is still installed.
    XSync(display, False);
    XSetErrorHandler(previous);
}

bool XErrorTrap::Failed()
{
    XSync(display, False);
    return trappedError;
}

bool XWindowExists(Display* display, Window window)
{
    if (display == nullptr || window == 0)
        return false;
    XErrorTrap trap(display);
    XWindowAttributes attributes;
    Status status = XGetWindowAttributes(display, window, &attributes);
    // A missing window makes XGetWindowAttributes return 0. The trap keeps its BadWindow error
    // from reaching the default handler.
    return status != 0 && !trap.Failed();
}

Window XTopLevelOf(Display* display, Window window)
{
    XErrorTrap trap(display);
    Window current = window;
    // Climbs one parent at a time until the parent is the root. Example: a client C inside frame F
    // under root R returns F.
    for (;;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, current, &root, &parent, &children, &count) == 0 || trap.Failed())
            return 0;
        if (children != nullptr)
            XFree(children);
        if (current == root)
            return 0;
        if (parent == root)
            return current;
        current = parent;
    }
}

bool XWindowScreenRect(Display* display, Window window, int* x, int* y, int* width, int* height)
{
    XErrorTrap trap(display);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0 || trap.Failed())
        return false;
    Window child = 0;
    int rootX = 0, rootY = 0;
    // Translating (0, 0) to the root gives the window's origin on the screen, whatever windows lie
    // between it and the root.
    if (!XTranslateCoordinates(display, window, attributes.root, 0, 0, &rootX, &rootY, &child) || trap.Failed())
        return false;
    *x = rootX;
    *y = rootY;
    *width = attributes.width;
    *height = attributes.height;
    return true;
}
