/*
 * Gives the Win32 cursor calls an X11 and SDL backing. Position calls go to the layer pointer
 * first and otherwise to X. ShowCursor and SetCursor feed the counter and chosen cursor that
 * ApplyCursorVisibility turns into SDL_ShowCursor. ClipCursor maps an input-only window and grabs
 * the pointer confined to it, recording the clip in `clip`, which RetryCursorClip,
 * ReassertCursorClip and InputLentToDialog all read to grab again or let go.
 */
#include <SDL2/SDL.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>

#include "platform/win32/cursor_state.h"
#include "platform/win32/layer_window.h"
#include "platform/win32/sdl_video.h"
#include "platform/win32/window_registry.h"
#include "platform/win32/x11_display.h"

namespace {

// An HWND here is the X window id itself, so these two casts round-trip it.
Window ToXWindow(HWND window)
{
    return static_cast<Window>(reinterpret_cast<uintptr_t>(window));
}
HWND ToHandle(Window window)
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
}

// Win32's display counter: the pointer is hidden while it is negative, so two ShowCursor(FALSE)
// calls give -2 and one ShowCursor(TRUE) leaves it hidden at -1.
int displayCount = 0;
// The arrow until the program sets a cursor.
bool cursorChosen = false;
// A chosen null cursor hides the pointer just as a negative count does.
HCURSOR chosenCursor = nullptr;

HCURSOR CurrentCursor()
{
    return cursorChosen ? chosenCursor : LoadCursorA(nullptr, IDC_ARROW);
}

// A non-null display means a clip is active; grabbed false means its grab still waits for
// RetryCursorClip.
struct Clip {
    Display* display = nullptr;  // the connection that holds the grab
    Window confineWindow = 0;
    RECT rect{};
    bool grabbed = false;
    std::chrono::steady_clock::time_point nextTry{};
};
Clip clip;
// Another client may hold the pointer for a while (a menu, a drag): the grab
// is tried again this often until it is taken.
constexpr std::chrono::milliseconds grabRetryPeriod{100};

// The grab is taken on SDL's connection when it has windows: a grab reports
// pointer events only to the connection holding it, and SDL must keep them.
Display* GrabDisplay()
{
    return SdlXDisplay() != nullptr ? SdlXDisplay() : OwnXDisplay();
}

bool Grab()
{
    XErrorTrap trap(clip.display);
    // The grab window is the root and the confine window is the clip rectangle, so the pointer
    // stays inside it. owner_events True lets our own windows receive their pointer events as
    // usual.
    int result = XGrabPointer(clip.display, DefaultRootWindow(clip.display), True, 0, GrabModeAsync, GrabModeAsync,
                              clip.confineWindow, None, CurrentTime);
    clip.grabbed = result == GrabSuccess && !trap.Failed();
    // Set after every attempt, including a successful one, so a retry comes no sooner than a full
    // period later.
    clip.nextTry = std::chrono::steady_clock::now() + grabRetryPeriod;
    return clip.grabbed;
}

void ReleaseClip()
{
    if (clip.display == nullptr)
        return;
    XErrorTrap trap(clip.display);
    XUngrabPointer(clip.display, CurrentTime);
    XDestroyWindow(clip.display, clip.confineWindow);
    // Resetting to an empty Clip nulls the display, which marks that no clip is set.
    clip = Clip{};
}

// Moves a point from one window's coordinates into another's.
BOOL TranslatePoint(Window from, Window to, POINT* point)
{
    Display* display = OwnXDisplay();
    if (point == nullptr || display == nullptr)
        return FALSE;
    XErrorTrap trap(display);
    Window child = 0;
    int x = 0, y = 0;
    // A handle that is not a live X window raises an error; the trap catches it and the call
    // returns FALSE.
    if (!XTranslateCoordinates(display, from, to, point->x, point->y, &x, &y, &child) || trap.Failed())
        return FALSE;
    *point = {x, y};
    return TRUE;
}

}  // namespace

void ApplyCursorVisibility()
{
    if (!SdlVideoStarted())
        return;
    bool hidden = displayCount < 0 || CurrentCursor() == nullptr;
    SDL_ShowCursor(hidden ? SDL_DISABLE : SDL_ENABLE);
}

void ReassertCursorClip()
{
    if (clip.display != nullptr)
        Grab();
}

void RetryCursorClip()
{
    if (clip.display != nullptr && !clip.grabbed && std::chrono::steady_clock::now() >= clip.nextTry)
        Grab();
}

InputLentToDialog::InputLentToDialog()
{
    Display* display = OwnXDisplay();
    if (display == nullptr)
        return;
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(display, &focused, &revert);
    // Only a window of ours is remembered, so the destructor never gives the focus to another
    // client.
    if (FindWindowRecord(ToHandle(focused)) != nullptr)
        focus = focused;
    if (clip.display != nullptr) {
        // The clip itself is kept so the destructor can grab again. The flush lets the dialog's
        // client take the pointer now, not when the next request goes out.
        XUngrabPointer(clip.display, CurrentTime);
        XFlush(clip.display);
    }
    if (SdlVideoStarted())
        SDL_ShowCursor(SDL_ENABLE);
}

InputLentToDialog::~InputLentToDialog()
{
    ReassertCursorClip();
    ApplyCursorVisibility();
    Display* display = OwnXDisplay();
    // The remembered window may have been destroyed while the dialog was open, so it is looked up
    // again.
    if (display == nullptr || focus == 0 || FindWindowRecord(ToHandle(focus)) == nullptr)
        return;
    XErrorTrap trap(display);
    XSetInputFocus(display, focus, RevertToPointerRoot, CurrentTime);
}

BOOL GetCursorPos(POINT* point)
{
    // The layer pointer, when LayerPointer fills the point, takes precedence over asking X.
    if (point != nullptr && LayerPointer(point))
        return TRUE;
    Display* display = OwnXDisplay();
    if (point == nullptr || display == nullptr)
        return FALSE;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask))
        return FALSE;
    *point = {rootX, rootY};
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    if (MoveLayerPointer(x, y))
        return TRUE;
    Display* display = OwnXDisplay();
    if (display == nullptr)
        return FALSE;
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
    // The sync makes the warp take effect before returning, so a following GetCursorPos already
    // sees the new place.
    XSync(display, False);
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point)
{
    Display* display = OwnXDisplay();
    return display != nullptr && TranslatePoint(DefaultRootWindow(display), ToXWindow(window), point);
}

BOOL ClientToScreen(HWND window, POINT* point)
{
    Display* display = OwnXDisplay();
    return display != nullptr && TranslatePoint(ToXWindow(window), DefaultRootWindow(display), point);
}

int ShowCursor(BOOL show)
{
    displayCount += show ? 1 : -1;
    ApplyCursorVisibility();
    return displayCount;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    // Reports the arrow as the previous cursor when none was chosen yet.
    HCURSOR previous = CurrentCursor();
    cursorChosen = true;
    chosenCursor = cursor;
    if (previous != cursor)
        ApplyCursorVisibility();
    return previous;
}

BOOL ClipCursor(const RECT* rect)
{
    // Any earlier clip goes first, so a null rect simply removes it.
    ReleaseClip();
    if (rect == nullptr)
        return TRUE;
    Display* display = GrabDisplay();
    if (display == nullptr)
        return FALSE;
    // An empty or inverted rectangle is widened to 1x1: left 10 and right 10 give width 1.
    int width = std::max<LONG>(1, rect->right - rect->left);
    int height = std::max<LONG>(1, rect->bottom - rect->top);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    {
        XErrorTrap trap(display);
        // An input-only window at the bottom of the stack: it confines the
        // pointer without taking any event from the windows above it.
        clip.display = display;
        clip.confineWindow = XCreateWindow(display, DefaultRootWindow(display), rect->left, rect->top, width, height, 0,
                                           0, InputOnly, CopyFromParent, CWOverrideRedirect, &attributes);
        XMapWindow(display, clip.confineWindow);
        XLowerWindow(display, clip.confineWindow);
        // When creation fails, the clip is reset and no grab is attempted.
        if (trap.Failed()) {
            clip = Clip{};
            return FALSE;
        }
    }
    // The stored rectangle carries the widened size, so {10,20,10,20} is kept as {10,20,11,21}.
    clip.rect = {rect->left, rect->top, rect->left + width, rect->top + height};
    // A pointer held by another client is taken later, by RetryCursorClip.
    Grab();
    return TRUE;
}

BOOL GetClipCursor(RECT* rect)
{
    if (rect == nullptr)
        return FALSE;
    if (clip.display != nullptr) {
        *rect = clip.rect;
        return TRUE;
    }
    *rect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRUE;
}
