// The window calls, dispatched over the kinds of window: each kind is made and
// served by its own file (window_kinds.h); what all kinds share is here.

#include <SDL2/SDL.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <optional>

#include "platform/win32/close_signals.h"
#include "platform/win32/cursor_state.h"
#include "platform/win32/layer_window.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/sdl_video.h"
#include "platform/win32/wayland_display.h"
#include "platform/win32/window_events.h"
#include "platform/win32/window_kinds.h"
#include "platform/win32/x11_display.h"

namespace {

using Clock = std::chrono::steady_clock;

// These are the limits a procedure sees before changing them: at most the screen size, and
// tracking sizes from 1 to 32767.
MINMAXINFO DefaultMinMaxInfo()
{
    MINMAXINFO info{};
    int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    info.ptMaxSize = {screenWidth, screenHeight};
    info.ptMinTrackSize = {1, 1};
    info.ptMaxTrackSize = {32767, 32767};
    return info;
}

// Asks the procedure for the limits and applies the minimum to the window.
void QueryMinTrackSize(HWND window)
{
    // The record is looked up after the call because the procedure may destroy the window while
    // handling it.
    MINMAXINFO info = DefaultMinMaxInfo();
    CallWindowProcedure(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr)
        return;
    // Clamped to at least 1 in each direction, whatever the procedure set.
    record->minTrackSize = {std::max<LONG>(1, info.ptMinTrackSize.x), std::max<LONG>(1, info.ptMinTrackSize.y)};
    // The host alone decides an embedded window's size.
    if (record->sdlWindow != nullptr && record->hostWindow == 0)
        SDL_SetWindowMinimumSize(record->sdlWindow, record->minTrackSize.x, record->minTrackSize.y);
}

// Picks the mapping call by window kind: layer, directly mapped, SDL, or a child on this layer's
// own X connection. WS_VISIBLE is updated for every kind, layer windows included.
void SetVisible(WindowRecord& record, bool visible)
{
    if (record.layer != nullptr) {
        // A layer surface is shown while it lives.
    } else if (record.hostWindow != 0 || (record.exStyle & WS_EX_NOACTIVATE)) {
        // Mapped directly: SDL gives a window it shows the input focus when no
        // window manager runs.
        Display* display = SdlXDisplay();
        Window xWindow = ToXWindow(record.handle);
        XErrorTrap trap(display);
        if (!visible) {
            XUnmapWindow(display, xWindow);
        } else if (record.hostWindow == DefaultRootWindow(display)) {
            // In the root window it stands for the root: below every other window.
            XMapWindow(display, xWindow);
            XLowerWindow(display, xWindow);
        } else {
            XMapRaised(display, xWindow);
        }
    } else if (record.sdlWindow != nullptr) {
        if (visible)
            SDL_ShowWindow(record.sdlWindow);
        else
            SDL_HideWindow(record.sdlWindow);
    } else if (Display* display = OwnXDisplay()) {
        XErrorTrap trap(display);
        if (visible)
            XMapWindow(display, ToXWindow(record.handle));
        else
            XUnmapWindow(display, ToXWindow(record.handle));
    }
    if (visible)
        record.style |= WS_VISIBLE;
    else
        record.style &= ~WS_VISIBLE;
}

// Destroys what is left of the window once its procedure has been told.
void FinishDestroy(HWND window, bool nativeGone)
{
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr)
        return;
    if (record->menu != nullptr)
        DestroyMenu(record->menu);
    if (record->layer != nullptr) {
        DestroyLayerSurface(record->layer);
    } else if (record->sdlWindow != nullptr) {
        // The host may have destroyed an embedded window along with its own.
        std::optional<XErrorTrap> trap;
        if (record->hostWindow != 0 && SdlXDisplay() != nullptr) {
            trap.emplace(SdlXDisplay());
            // SDL hides a shown window first and waits for its UnmapNotify,
            // which a window destroyed with its parent never gets: queue one.
            XEvent unmapped{};
            unmapped.xunmap.type = UnmapNotify;
            unmapped.xunmap.display = SdlXDisplay();
            unmapped.xunmap.event = unmapped.xunmap.window = ToXWindow(window);
            XPutBackEvent(SdlXDisplay(), &unmapped);
        }
        SDL_DestroyWindow(record->sdlWindow);
        // Gone for other connections too before DestroyWindow returns.
        if (SdlXDisplay() != nullptr)
            XSync(SdlXDisplay(), False);
    } else if (Display* display = OwnXDisplay(); display != nullptr && !nativeGone) {
        XErrorTrap trap(display);
        XDestroyWindow(display, ToXWindow(window));
    }
    RemoveWindowRecord(window);
    DropQueuedMessages(window);
    UpdateScreenSaverInhibit();
}

// The destroying flag stops re-entry: a WM_DESTROY handler that calls DestroyWindow on the same
// window returns at once, so each message is sent only once.
void DestroyWithMessages(HWND window, bool nativeGone)
{
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr || record->destroying)
        return;
    record->destroying = true;
    CallWindowProcedure(window, WM_DESTROY, 0, 0);
    CallWindowProcedure(window, WM_NCDESTROY, 0, 0);
    FinishDestroy(window, nativeGone);
}

}  // namespace

// SDL windows ask SDL for their size; every other kind uses the stored childWidth and childHeight.
void ClientSize(const WindowRecord& record, int* width, int* height)
{
    if (record.sdlWindow != nullptr) {
        SDL_GetWindowSize(record.sdlWindow, width, height);
    } else {
        *width = record.childWidth;
        *height = record.childHeight;
    }
}

void ReportSize(WindowRecord& record, WPARAM kind)
{
    int width = 0, height = 0;
    // A minimized window reports 0 by 0.
    if (kind != SIZE_MINIMIZED)
        ClientSize(record, &width, &height);
    record.reportedWidth = width;
    record.reportedHeight = height;
    // An 800 by 600 client gives an lParam of 0x02580320, width in the low word.
    CallWindowProcedure(record.handle, WM_SIZE, kind, MAKELPARAM(width, height));
}

WPARAM SizeKind(SizeState state)
{
    switch (state) {
    case SizeState::Minimized:
        return SIZE_MINIMIZED;
    case SizeState::Maximized:
        return SIZE_MAXIMIZED;
    default:
        return SIZE_RESTORED;
    }
}

// Any extended style other than topmost, app window or no-activate fails with
// ERROR_INVALID_PARAMETER. Once the class is found, the kind is chosen. With a Wayland connection
// open, every top-level window becomes a layer window, whatever its class or style. A child whose
// class has CS_OWNDC is embedded in its parent.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    if (className == nullptr || IS_INTRESOURCE(className) ||
        (exStyle & ~(WS_EX_TOPMOST | WS_EX_APPWINDOW | WS_EX_NOACTIVATE)) != 0) {
        SetLastErrorCode(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const WindowClassRecord* windowClass = FindWindowClass(className);
    if (windowClass == nullptr) {
        SetLastErrorCode(ERROR_CLASS_DOES_NOT_EXIST);
        return nullptr;
    }
    // With a window there is a loop to take a close request.
    WatchCloseSignals();
    bool child = (style & WS_CHILD) != 0;
    HWND window = nullptr;
    if (!child && WaylandDisplay() != nullptr)
        window = CreateLayerWindow();
    else if (!child)
        window = CreateTopLevelWindow(*windowClass, windowName, style, exStyle, x, y, width, height);
    else if (windowClass->style & CS_OWNDC)
        window = CreateEmbeddedWindow(parent);
    else
        window = CreateChildWindow(*windowClass, parent, x, y, width, height);
    if (window == nullptr) {
        // A failed child reports a bad handle, which usually means its parent; a failed top-level
        // window reports ERROR_NOT_SUPPORTED.
        SetLastErrorCode(child ? ERROR_INVALID_WINDOW_HANDLE : ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    WindowRecord* record = FindWindowRecord(window);
    record->windowClass = *windowClass;
    record->title = windowName != nullptr ? windowName : "";
    // WS_VISIBLE is held back so that the show step below finds the window hidden and sends
    // WM_SHOWWINDOW.
    record->style = style & ~WS_VISIBLE;
    record->exStyle = exStyle;
    // Only top-level windows keep the menu handle.
    if (!child)
        record->menu = menu;
    if (child && windowName != nullptr)
        SetWindowTextA(window, windowName);

    // The procedure gets WM_GETMINMAXINFO before WM_NCCREATE.
    QueryMinTrackSize(window);
    // The fields follow CREATESTRUCTA's declared order, in which cy comes before cx and y before
    // x.
    CREATESTRUCTA create{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                         windowName, className, exStyle};
    // A WM_NCCREATE answer of 0, or a WM_CREATE answer of -1, undoes the creation. WM_DESTROY and
    // WM_NCDESTROY are still sent, and null is returned.
    if (!CallWindowProcedure(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) ||
        CallWindowProcedure(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWithMessages(window, false);
        return nullptr;
    }
    record = FindWindowRecord(window);
    if (record == nullptr)
        return nullptr;  // destroyed by its own WM_CREATE
    if (style & WS_VISIBLE) {
        SetVisible(*record, true);
        record->needsPaint = true;
        CallWindowProcedure(window, WM_SHOWWINDOW, TRUE, 0);
    }
    // WM_SIZE with SIZE_RESTORED is sent even to a window created hidden.
    if ((record = FindWindowRecord(window)) != nullptr)
        ReportSize(*record, SIZE_RESTORED);
    ApplyCursorVisibility();
    UpdateScreenSaverInhibit();
    // A window destroyed by its own WM_SHOWWINDOW or WM_SIZE handler gives null.
    return FindWindowRecord(window) != nullptr ? window : nullptr;
}

BOOL DestroyWindow(HWND window)
{
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr) {
        SetLastErrorCode(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    DestroyWithMessages(window, false);
    return TRUE;
}

// For a window whose native side is already destroyed: the procedure still gets its destroy
// messages.
void HandleNativeWindowGone(HWND window)
{
    DestroyWithMessages(window, true);
}

// Returns whether the window was visible before the call. Hiding a window that is already hidden
// sends no WM_SHOWWINDOW.
BOOL ShowWindow(HWND window, int showCommand)
{
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr)
        return FALSE;
    bool wasVisible = (record->style & WS_VISIBLE) != 0;
    if (showCommand == SW_HIDE) {
        SetVisible(*record, false);
        if (wasVisible)
            CallWindowProcedure(window, WM_SHOWWINDOW, FALSE, 0);
        return wasVisible;
    }
    SetVisible(*record, true);
    if (!wasVisible) {
        record->needsPaint = true;
        CallWindowProcedure(window, WM_SHOWWINDOW, TRUE, 0);
        // The WM_SHOWWINDOW handler may have destroyed the window.
        if ((record = FindWindowRecord(window)) == nullptr)
            return wasVisible;
    }
    // Minimize, maximize and restore act only on SDL windows. Other show commands, such as
    // SW_SHOWNA, only make the window visible.
    if (record->sdlWindow != nullptr) {
        switch (showCommand) {
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            SDL_MinimizeWindow(record->sdlWindow);
            ApplySizeState(window, SizeState::Minimized);
            break;
        case SW_SHOWMAXIMIZED:
            SDL_MaximizeWindow(record->sdlWindow);
            ApplySizeState(window, SizeState::Maximized);
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
        case SW_SHOWDEFAULT:
            // Only a window that is minimized or maximized is restored.
            if (record->sizeState != SizeState::Restored) {
                SDL_RestoreWindow(record->sdlWindow);
                ApplySizeState(window, SizeState::Restored);
            }
            break;
        default:
            break;
        }
    }
    ReassertCursorClip();
    return wasVisible;
}

BOOL UpdateWindow(HWND window)
{
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr)
        return FALSE;
    // WM_PAINT is sent directly, and only when a paint is pending and the window is visible.
    if (record->needsPaint && (record->style & WS_VISIBLE))
        CallWindowProcedure(window, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr) {
        SetLastErrorCode(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // These windows still honour the show and hide flags and get WM_SIZE below.
    if (record->hostWindow != 0 || record->layer != nullptr) {
        // Its place and size are the host window's, or its output's.
    } else if (record->sdlWindow == nullptr) {
        Display* display = OwnXDisplay();
        XErrorTrap trap(display);
        if (!(flags & SWP_NOSIZE)) {
            // Sizes are clamped to at least 1, and the stored size is what ClientSize reports
            // afterwards.
            record->childWidth = std::max(1, width);
            record->childHeight = std::max(1, height);
            XResizeWindow(display, ToXWindow(window), record->childWidth, record->childHeight);
        }
        if (!(flags & SWP_NOMOVE))
            XMoveWindow(display, ToXWindow(window), x, y);
    } else {
        int top = 0, left = 0, bottom = 0, right = 0;
        SDL_GetWindowBordersSize(record->sdlWindow, &top, &left, &bottom, &right);
        if (!(flags & SWP_NOSIZE)) {
            // The outer size minus the borders, but no smaller than the minimum tracking size.
            // Width 808 with 4-pixel side borders gives 800.
            int clientWidth = std::max<int>(record->minTrackSize.x, width - left - right);
            int clientHeight = std::max<int>(record->minTrackSize.y, height - top - bottom);
            record->requestedWidth = clientWidth;
            record->requestedHeight = clientHeight;
            // Records when the program itself last changed the size.
            record->lastProgramChange = Clock::now();
            SDL_SetWindowSize(record->sdlWindow, clientWidth, clientHeight);
        }
        if (!(flags & SWP_NOMOVE))
            SDL_SetWindowPosition(record->sdlWindow, x + left, y + top);
        // Only HWND_TOPMOST and HWND_NOTOPMOST change anything; any other insertAfter is ignored.
        if (!(flags & SWP_NOZORDER)) {
            if (insertAfter == HWND_TOPMOST)
                SDL_SetWindowAlwaysOnTop(record->sdlWindow, SDL_TRUE);
            if (insertAfter == HWND_NOTOPMOST)
                SDL_SetWindowAlwaysOnTop(record->sdlWindow, SDL_FALSE);
        }
    }
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(window, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(window, SW_HIDE);
    // ShowWindow may have destroyed the window through its WM_SHOWWINDOW handler.
    if ((record = FindWindowRecord(window)) == nullptr)
        return TRUE;
    int clientWidth = 0, clientHeight = 0;
    ClientSize(*record, &clientWidth, &clientHeight);
    // WM_SIZE is sent only when the size differs from the last one reported, and never while
    // minimized.
    if (record->sizeState != SizeState::Minimized &&
        (clientWidth != record->reportedWidth || clientHeight != record->reportedHeight))
        ReportSize(*record, SizeKind(record->sizeState));
    UpdateScreenSaverInhibit();
    return TRUE;
}

LONG GetWindowLongA(HWND window, int index)
{
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr) {
        SetLastErrorCode(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWL_STYLE: {
        // The minimize and maximize bits come from sizeState, not from the stored style.
        DWORD style = record->style & ~(WS_MINIMIZE | WS_MAXIMIZE);
        if (record->sizeState == SizeState::Minimized)
            style |= WS_MINIMIZE;
        if (record->sizeState == SizeState::Maximized)
            style |= WS_MAXIMIZE;
        return static_cast<LONG>(style);
    }
    case GWL_EXSTYLE:
        return static_cast<LONG>(record->exStyle);
    default:
        // A procedure pointer does not fit a LONG on this platform.
        SetLastErrorCode(ERROR_NOT_SUPPORTED);
        return 0;
    }
}

LONG SetWindowLongA(HWND window, int index, LONG value)
{
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr) {
        SetLastErrorCode(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (index != GWL_STYLE) {
        SetLastErrorCode(ERROR_NOT_SUPPORTED);
        return 0;
    }
    // The previous value includes those derived bits.
    LONG previous = GetWindowLongA(window, GWL_STYLE);
    DWORD style = static_cast<DWORD>(value);
    bool wasVisible = (record->style & WS_VISIBLE) != 0;
    // Minimize and maximize bits in the new value are dropped, so a style change never changes the
    // size state.
    ApplyStyle(*record, (style & ~(WS_MINIMIZE | WS_MAXIMIZE)));
    // Visibility changes only when the WS_VISIBLE bit differs, and no WM_SHOWWINDOW is sent here.
    if (((style & WS_VISIBLE) != 0) != wasVisible)
        SetVisible(*record, !wasVisible);
    QueryMinTrackSize(window);
    return previous;
}

BOOL GetWindowRect(HWND window, RECT* rect)
{
    if (rect == nullptr)
        return FALSE;
    WindowRecord* record = FindWindowRecord(window);
    if (record != nullptr && record->layer != nullptr) {
        *rect = {0, 0, record->childWidth, record->childHeight};
        return TRUE;
    }
    if (record != nullptr && record->sdlWindow != nullptr) {
        int x = 0, y = 0, width = 0, height = 0, top = 0, left = 0, bottom = 0, right = 0;
        SDL_GetWindowPosition(record->sdlWindow, &x, &y);
        SDL_GetWindowSize(record->sdlWindow, &width, &height);
        SDL_GetWindowBordersSize(record->sdlWindow, &top, &left, &bottom, &right);
        *rect = {x - left, y - top, x + width + right, y + height + bottom};
        return TRUE;
    }
    // Windows with no SDL window, and handles with no record, are asked about through X on this
    // layer's own connection.
    Display* display = OwnXDisplay();
    int x = 0, y = 0, width = 0, height = 0;
    if (display == nullptr || !XWindowScreenRect(display, ToXWindow(window), &x, &y, &width, &height)) {
        SetLastErrorCode(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = {x, y, x + width, y + height};
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    if (rect == nullptr)
        return FALSE;
    WindowRecord* record = FindWindowRecord(window);
    if (record != nullptr) {
        int width = 0, height = 0;
        ClientSize(*record, &width, &height);
        *rect = {0, 0, width, height};
        return TRUE;
    }
    // A handle with no record gets its size from the X window's rectangle.
    RECT screenRect{};
    if (!GetWindowRect(window, &screenRect))
        return FALSE;
    *rect = {0, 0, screenRect.right - screenRect.left, screenRect.bottom - screenRect.top};
    return TRUE;
}

BOOL SetWindowTextA(HWND window, LPCSTR text)
{
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr)
        return FALSE;
    record->title = text != nullptr ? text : "";
    if (record->sdlWindow != nullptr) {
        SDL_SetWindowTitle(record->sdlWindow, record->title.c_str());
    } else if (Display* display = record->layer == nullptr ? OwnXDisplay() : nullptr) {
        XErrorTrap trap(display);
        XStoreName(display, ToXWindow(window), record->title.c_str());
    }
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    if (window == nullptr)
        return FALSE;
    if (FindWindowRecord(window) != nullptr)
        return TRUE;
    // Also true for an X window that exists on the own connection without a record here.
    return XWindowExists(OwnXDisplay(), ToXWindow(window)) ? TRUE : FALSE;
}

// The rectangle is ignored, and the whole window counts as painted.
BOOL ValidateRect(HWND window, const RECT*)
{
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr)
        return FALSE;
    record->needsPaint = false;
    return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT*, BOOL)
{
    if (window == nullptr) {
        // A null window marks every window as needing a paint.
        for (HWND handle : AllWindowHandles())
            FindWindowRecord(handle)->needsPaint = true;
        return TRUE;
    }
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr)
        return FALSE;
    record->needsPaint = true;
    return TRUE;
}
