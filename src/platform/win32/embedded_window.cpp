// Embedded windows: an SDL OpenGL window moved into a foreign window (a
// screensaver host's, or the root), kept at its size and under the others.

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shapeconst.h>

#include <algorithm>
#include <cstring>

#include <unistd.h>

#include "platform/win32/message_queue.h"
#include "platform/win32/monitors.h"
#include "platform/win32/sdl_video.h"
#include "platform/win32/window_events.h"
#include "platform/win32/window_kinds.h"
#include "platform/win32/x11_display.h"

namespace {

// The host may destroy its window (and ours with it) before the saver has
// closed. Drawing into the vanished window then fails with X errors, and the
// GL driver cannot go on after them; a hosted saver has nothing to put back,
// so it ends at once, as its host wants. Other errors go to the handler before.
int (*errorHandlerBefore)(Display*, XErrorEvent*) = nullptr;

int OnXError(Display* display, XErrorEvent* error)
{
    WindowRecord* record = FindWindowRecord(ToHandle(error->resourceid));
    if (record != nullptr && record->hostWindow != 0)
        _exit(0);
    return errorHandlerBefore != nullptr ? errorHandlerBefore(display, error) : 0;
}

void EndWithLostEmbeddedWindows()
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        errorHandlerBefore = XSetErrorHandler(OnXError);
    }
}

// Another copy of this program in the root window goes under a lowered window
// too: going under each other in turn would never end.
bool SameProgram(Display* display, Window one, Window other)
{
    XClassHint hints[2]{};
    XErrorTrap trap(display);
    bool same = XGetClassHint(display, one, &hints[0]) && XGetClassHint(display, other, &hints[1]) &&
                hints[0].res_class != nullptr && hints[1].res_class != nullptr &&
                std::strcmp(hints[0].res_class, hints[1].res_class) == 0;
    for (XClassHint& hint : hints) {
        if (hint.res_name != nullptr)
            XFree(hint.res_name);
        if (hint.res_class != nullptr)
            XFree(hint.res_class);
    }
    return same;
}

}  // namespace

// An OpenGL window of SDL's (so that a device can render into it) moved into a
// foreign window and kept at its size. It is mapped directly, because SDL
// gives a window it shows the input focus when no window manager runs, and it
// takes no input at all, so that keys and the mouse still reach the host.
HWND CreateEmbeddedWindow(HWND parent)
{
    Display* own = OwnXDisplay();
    XWindowAttributes host{};
    if (own == nullptr)
        return nullptr;
    {
        XErrorTrap trap(own);
        if (XGetWindowAttributes(own, ToXWindow(parent), &host) == 0 || trap.Failed())
            return nullptr;
        // In the root window, restacks of the other windows too (StayUnderLowered).
        long rootChanges = host.root == ToXWindow(parent) ? SubstructureNotifyMask : 0;
        XSelectInput(own, ToXWindow(parent), host.your_event_mask | StructureNotifyMask | rootChanges);
    }
    // A window can only be moved into a window of its own screen.
    if (!DrawOnScreen(XScreenNumberOfScreen(host.screen)) || !EnsureSdlVideo())
        return nullptr;
    SetGlAttributes();
    Display* sdlDisplay = nullptr;
    Window xWindow = 0;
    SDL_Window* sdlWindow =
        CreateSdlGlWindow("", 0, 0, std::max(1, host.width), std::max(1, host.height),
                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS, &sdlDisplay, &xWindow);
    if (sdlWindow == nullptr)
        return nullptr;
    {
        XErrorTrap trap(sdlDisplay);
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;  // in the root window: no window manager frames it
        XChangeWindowAttributes(sdlDisplay, xWindow, CWOverrideRedirect, &attributes);
        XSelectInput(sdlDisplay, xWindow, ExposureMask | StructureNotifyMask);
        // An empty input shape: the pointer's presses land on the host's
        // window as if ours were not there. Over the root window, a window
        // manager started later acts only on presses on the root itself.
        int major = 5, minor = 0;
        XFixesQueryVersion(sdlDisplay, &major, &minor);
        XserverRegion noInput = XFixesCreateRegion(sdlDisplay, nullptr, 0);
        XFixesSetWindowShapeRegion(sdlDisplay, xWindow, ShapeInput, 0, 0, noInput);
        XFixesDestroyRegion(sdlDisplay, noInput);
        XReparentWindow(sdlDisplay, xWindow, ToXWindow(parent), 0, 0);
        if (trap.Failed()) {
            SDL_DestroyWindow(sdlWindow);
            return nullptr;
        }
    }
    EndWithLostEmbeddedWindows();
    WindowRecord& record = AddWindowRecord(ToHandle(xWindow));
    record.sdlWindow = sdlWindow;
    record.hostWindow = ToXWindow(parent);
    return record.handle;
}

void FollowHostSize(unsigned long hostWindow, int width, int height)
{
    for (HWND handle : AllWindowHandles()) {
        WindowRecord* record = FindWindowRecord(handle);
        if (record == nullptr || record->hostWindow != hostWindow || SdlXDisplay() == nullptr)
            continue;
        // Seen by the window procedure as a resize by the user, which resets the device.
        XErrorTrap trap(SdlXDisplay());
        XResizeWindow(SdlXDisplay(), ToXWindow(handle), std::max(1, width), std::max(1, height));
    }
}

void StayUnderLowered(unsigned long lowered)
{
    Display* display = SdlXDisplay();
    if (display == nullptr)
        return;
    for (HWND handle : AllWindowHandles()) {
        WindowRecord* record = FindWindowRecord(handle);
        if (record == nullptr || record->hostWindow != DefaultRootWindow(display) || ToXWindow(handle) == lowered ||
            SameProgram(display, ToXWindow(handle), lowered))
            continue;
        XErrorTrap trap(display);
        XLowerWindow(display, ToXWindow(handle));
    }
}

void HandleHostGone(unsigned long hostWindow)
{
    for (HWND handle : AllWindowHandles()) {
        WindowRecord* record = FindWindowRecord(handle);
        if (record != nullptr && record->hostWindow != 0 && record->hostWindow == hostWindow)
            PostMessageA(handle, WM_CLOSE, 0, 0);
    }
}
