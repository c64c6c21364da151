#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shapeconst.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include <unistd.h>

#include "platform/win32/close_signals.h"
#include "platform/win32/cursor_state.h"
#include "platform/win32/layer_window.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/monitors.h"
#include "platform/win32/native_window.h"
#include "platform/win32/resource_objects.h"
#include "platform/win32/sdl_refusal.h"
#include "platform/win32/sdl_video.h"
#include "platform/win32/sdl_x_error_trap.h"
#include "platform/win32/wayland_display.h"
#include "platform/win32/window_events.h"
#include "platform/win32/x11_display.h"

namespace {

using Clock = std::chrono::steady_clock;

// A resize by the user is over after this much quiet.
constexpr auto sizeMoveQuiet = std::chrono::milliseconds(250);
// Size changes this soon after the program's own request are its echo.
constexpr auto programChangeEcho = std::chrono::milliseconds(300);

constexpr char classPropertyName[] = "_QUIB_WINDOW_CLASS";

std::map<std::string, WindowClassRecord>& Classes()
{
    static std::map<std::string, WindowClassRecord> classes;
    return classes;
}

ATOM nextAtom = 0xC000;

HWND ToHandle(unsigned long xWindow)
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(xWindow));
}
Window ToXWindow(HWND window)
{
    return static_cast<Window>(reinterpret_cast<uintptr_t>(window));
}

struct StockBrush {
    COLORREF colour;
    bool hollow;
};
std::array<StockBrush, 6> stockBrushes{{{RGB(255, 255, 255), false},
                                        {RGB(192, 192, 192), false},
                                        {RGB(128, 128, 128), false},
                                        {RGB(64, 64, 64), false},
                                        {RGB(0, 0, 0), false},
                                        {0, true}}};

const StockBrush* AsStockBrush(HBRUSH brush)
{
    auto* candidate = reinterpret_cast<const StockBrush*>(brush);
    for (const StockBrush& stock : stockBrushes)
        if (&stock == candidate)
            return candidate;
    return nullptr;
}

bool Decorated(DWORD style)
{
    return (style & WS_CAPTION) == WS_CAPTION;
}
bool Resizable(DWORD style)
{
    return (style & WS_THICKFRAME) != 0;
}

void ClientSize(const WindowRecord& record, int* width, int* height)
{
    if (record.sdlWindow != nullptr) {
        SDL_GetWindowSize(record.sdlWindow, width, height);
    } else {
        *width = record.childWidth;
        *height = record.childHeight;
    }
}

Display* SdlDisplayOf(SDL_Window* window, Window* xWindow)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    *xWindow = info.info.x11.window;
    return info.info.x11.display;
}

// An OpenGL window of SDL's with its X connection and id; null when either
// fails. SDL tries a GL context while it loads the driver: one that cannot
// make any is left for the device to report, and the window stays usable.
SDL_Window* CreateSdlGlWindow(const char* title, int x, int y, int width, int height, Uint32 flags, Display** display,
                              Window* xWindow)
{
    SDL_Window* window = nullptr;
    {
        SdlXErrorTrap glErrors;
        window = SDL_CreateWindow(title, x, y, width, height, flags);
        glErrors.Failed(window);
    }
    if (window == nullptr) {
        LogSdlRefusal("SDL refused the window");
        return nullptr;
    }
    *display = SdlDisplayOf(window, xWindow);
    if (*display == nullptr) {
        LogSdlRefusal("SDL made a window that is not an X11 window");
        SDL_DestroyWindow(window);
        return nullptr;
    }
    RememberSdlXDisplay(*display);
    return window;
}

void MarkWithClass(Window xWindow, const std::string& className)
{
    Display* display = OwnXDisplay();
    if (display == nullptr)
        return;
    XErrorTrap trap(display);
    Atom property = XInternAtom(display, classPropertyName, False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, xWindow, property, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(className.data()), static_cast<int>(className.size()));
    trap.Failed();
}

bool ReadClassMark(Display* display, Window xWindow, Atom property, std::string* className)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, xWindow, property, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                           &remaining, &data) != Success)
        return false;
    bool found = data != nullptr && format == 8;
    if (found)
        className->assign(reinterpret_cast<const char*>(data), count);
    if (data != nullptr)
        XFree(data);
    return found;
}

bool TitleMatches(Display* display, Window xWindow, LPCSTR title)
{
    if (title == nullptr)
        return true;
    char* name = nullptr;
    bool matches = XFetchName(display, xWindow, &name) != 0 && name != nullptr && std::strcmp(name, title) == 0;
    if (name != nullptr)
        XFree(name);
    return matches;
}

void SetSdlIcon(SDL_Window* window, HICON icon)
{
    const IconObject* object = AsIconObject(icon);
    if (object == nullptr || object->argbPixels.empty())
        return;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(object->argbPixels.data()), object->width,
                                           object->height, 32, object->width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr)
        return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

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
    MINMAXINFO info = DefaultMinMaxInfo();
    CallWindowProcedure(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr)
        return;
    record->minTrackSize = {std::max<LONG>(1, info.ptMinTrackSize.x), std::max<LONG>(1, info.ptMinTrackSize.y)};
    // The host alone decides an embedded window's size.
    if (record->sdlWindow != nullptr && record->hostWindow == 0)
        SDL_SetWindowMinimumSize(record->sdlWindow, record->minTrackSize.x, record->minTrackSize.y);
}

void ReportSize(WindowRecord& record, WPARAM kind)
{
    int width = 0, height = 0;
    if (kind != SIZE_MINIMIZED)
        ClientSize(record, &width, &height);
    record.reportedWidth = width;
    record.reportedHeight = height;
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

void ApplyStyle(WindowRecord& record, DWORD style)
{
    record.style = style;
    if (record.sdlWindow == nullptr || record.hostWindow != 0)
        return;
    SDL_SetWindowBordered(record.sdlWindow, Decorated(style) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(record.sdlWindow, Resizable(style) ? SDL_TRUE : SDL_FALSE);
}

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

// The screen saver stays off while a window covers the primary screen.
void UpdateScreenSaverInhibit()
{
    if (!SdlVideoStarted())
        return;
    Monitor primary{};
    ScreenMonitor(0, &primary);
    bool covering = false;
    for (HWND handle : AllWindowHandles()) {
        WindowRecord* record = FindWindowRecord(handle);
        if (record == nullptr || record->sdlWindow == nullptr || record->destroying || record->hostWindow != 0)
            continue;
        int width = 0, height = 0;
        SDL_GetWindowSize(record->sdlWindow, &width, &height);
        if (width >= primary.area.w && height >= primary.area.h)
            covering = true;
    }
    if (covering)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

// A device renders into the window with these.
void SetGlAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    // The depth buffer the Direct3D device draws the back buffer with (D3DFMT_D16).
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

HWND CreateTopLevelWindow(const WindowClassRecord& windowClass, LPCSTR title, DWORD style, DWORD exStyle, int x, int y,
                          int width, int height)
{
    if (!EnsureSdlVideo())
        return nullptr;
    SetGlAttributes();

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (!Decorated(style))
        flags |= SDL_WINDOW_BORDERLESS;
    if (Resizable(style))
        flags |= SDL_WINDOW_RESIZABLE;
    if (exStyle & WS_EX_TOPMOST)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    // Never activated: no window manager takes charge of it.
    SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, (exStyle & WS_EX_NOACTIVATE) ? "1" : "0");
    int sdlX = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : x;
    int sdlY = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : y;
    int sdlWidth = width == CW_USEDEFAULT ? 640 : std::max(1, width);
    int sdlHeight = width == CW_USEDEFAULT ? 480 : std::max(1, height);
    Display* sdlDisplay = nullptr;
    Window xWindow = 0;
    SDL_Window* sdlWindow =
        CreateSdlGlWindow(title != nullptr ? title : "", sdlX, sdlY, sdlWidth, sdlHeight, flags, &sdlDisplay, &xWindow);
    if (sdlWindow == nullptr)
        return nullptr;
    if (const StockBrush* brush = AsStockBrush(windowClass.background);
        brush != nullptr && brush->colour == 0 && !brush->hollow)
        XSetWindowBackground(sdlDisplay, xWindow, BlackPixel(sdlDisplay, DefaultScreen(sdlDisplay)));
    XSync(sdlDisplay, False);  // the window must exist on the server before it is marked
    MarkWithClass(xWindow, windowClass.name);
    SetSdlIcon(sdlWindow, windowClass.icon);

    WindowRecord& record = AddWindowRecord(ToHandle(xWindow));
    record.sdlWindow = sdlWindow;
    record.requestedWidth = sdlWidth;
    record.requestedHeight = sdlHeight;
    record.lastProgramChange = Clock::now();
    return record.handle;
}

HWND CreateChildWindow(const WindowClassRecord& windowClass, HWND parent, int x, int y, int width, int height)
{
    Display* display = OwnXDisplay();
    if (display == nullptr || !XWindowExists(display, ToXWindow(parent)))
        return nullptr;
    XSetWindowAttributes attributes{};
    unsigned long mask = CWEventMask;
    attributes.event_mask = ExposureMask | StructureNotifyMask;
    if (const StockBrush* brush = AsStockBrush(windowClass.background); brush != nullptr && !brush->hollow) {
        int screen = DefaultScreen(display);
        attributes.background_pixel =
            brush->colour == RGB(0, 0, 0) ? BlackPixel(display, screen) : WhitePixel(display, screen);
        mask |= CWBackPixel;
    }
    int childWidth = std::max(1, width == CW_USEDEFAULT ? 1 : width);
    int childHeight = std::max(1, width == CW_USEDEFAULT ? 1 : height);
    Window xWindow = 0;
    {
        XErrorTrap trap(display);
        xWindow = XCreateWindow(display, ToXWindow(parent), x == CW_USEDEFAULT ? 0 : x, y, childWidth, childHeight, 0,
                                CopyFromParent, InputOutput, CopyFromParent, mask, &attributes);
        if (trap.Failed())
            return nullptr;
    }
    WindowRecord& record = AddWindowRecord(ToHandle(xWindow));
    record.childWidth = childWidth;
    record.childHeight = childHeight;
    return record.handle;
}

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

void LeaveFullScreen(SDL_Window* window)
{
    SDL_SetWindowFullscreen(window, 0);
    // SDL waits for a re-bordered window to be viewable, which a minimised one is not.
    WindowRecord* record = FindWindowRecordBySdlId(SDL_GetWindowID(window));
    if (record != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) == 0)
        ApplyStyle(*record, record->style);
}

ATOM RegisterClassA(const WNDCLASSA* windowClass)
{
    if (windowClass == nullptr || windowClass->lpfnWndProc == nullptr || windowClass->lpszClassName == nullptr ||
        IS_INTRESOURCE(windowClass->lpszClassName) || windowClass->cbClsExtra != 0 || windowClass->cbWndExtra != 0 ||
        windowClass->lpszMenuName != nullptr) {
        SetLastErrorCode(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string name = windowClass->lpszClassName;
    if (Classes().count(name) != 0) {
        SetLastErrorCode(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    WindowClassRecord& record = Classes()[name];
    record.name = name;
    record.style = windowClass->style;
    record.procedure = windowClass->lpfnWndProc;
    record.icon = windowClass->hIcon;
    record.cursor = windowClass->hCursor;
    record.background = windowClass->hbrBackground;
    return nextAtom++;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE)
{
    if (className == nullptr || IS_INTRESOURCE(className) || Classes().count(className) == 0) {
        SetLastErrorCode(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    for (HWND handle : AllWindowHandles())
        if (FindWindowRecord(handle)->windowClass.name == className)
            return FALSE;  // still in use
    Classes().erase(className);
    return TRUE;
}

const WindowClassRecord* FindWindowClass(const std::string& name)
{
    auto found = Classes().find(name);
    return found == Classes().end() ? nullptr : &found->second;
}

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
        SetLastErrorCode(child ? ERROR_INVALID_WINDOW_HANDLE : ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    WindowRecord* record = FindWindowRecord(window);
    record->windowClass = *windowClass;
    record->title = windowName != nullptr ? windowName : "";
    record->style = style & ~WS_VISIBLE;
    record->exStyle = exStyle;
    if (!child)
        record->menu = menu;
    if (child && windowName != nullptr)
        SetWindowTextA(window, windowName);

    QueryMinTrackSize(window);
    CREATESTRUCTA create{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                         windowName, className, exStyle};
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
    if ((record = FindWindowRecord(window)) != nullptr)
        ReportSize(*record, SIZE_RESTORED);
    ApplyCursorVisibility();
    UpdateScreenSaverInhibit();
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

void HandleNativeWindowGone(HWND window)
{
    DestroyWithMessages(window, true);
}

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
        if ((record = FindWindowRecord(window)) == nullptr)
            return wasVisible;
    }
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
    if (record->hostWindow != 0 || record->layer != nullptr) {
        // Its place and size are the host window's, or its output's.
    } else if (record->sdlWindow == nullptr) {
        Display* display = OwnXDisplay();
        XErrorTrap trap(display);
        if (!(flags & SWP_NOSIZE)) {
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
            int clientWidth = std::max<int>(record->minTrackSize.x, width - left - right);
            int clientHeight = std::max<int>(record->minTrackSize.y, height - top - bottom);
            record->requestedWidth = clientWidth;
            record->requestedHeight = clientHeight;
            record->lastProgramChange = Clock::now();
            SDL_SetWindowSize(record->sdlWindow, clientWidth, clientHeight);
        }
        if (!(flags & SWP_NOMOVE))
            SDL_SetWindowPosition(record->sdlWindow, x + left, y + top);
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
    if ((record = FindWindowRecord(window)) == nullptr)
        return TRUE;
    int clientWidth = 0, clientHeight = 0;
    ClientSize(*record, &clientWidth, &clientHeight);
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
    LONG previous = GetWindowLongA(window, GWL_STYLE);
    DWORD style = static_cast<DWORD>(value);
    bool wasVisible = (record->style & WS_VISIBLE) != 0;
    ApplyStyle(*record, (style & ~(WS_MINIMIZE | WS_MAXIMIZE)));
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
    return XWindowExists(OwnXDisplay(), ToXWindow(window)) ? TRUE : FALSE;
}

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

int GetSystemMetrics(int index)
{
    if (index != SM_CXSCREEN && index != SM_CYSCREEN)
        return 0;
    // The primary monitor, as on a system with several.
    Monitor primary;
    if (!ScreenMonitor(0, &primary))
        return 0;
    return index == SM_CXSCREEN ? primary.area.w : primary.area.h;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName)
{
    Display* display = OwnXDisplay();
    if (display == nullptr)
        return nullptr;
    Atom property = XInternAtom(display, classPropertyName, False);
    XErrorTrap trap(display);
    // Our windows are children of the root, or grandchildren under a window manager's frame.
    std::vector<Window> level{DefaultRootWindow(display)};
    for (int depth = 0; depth < 2; ++depth) {
        std::vector<Window> next;
        for (Window parent : level) {
            Window root = 0, parentOfParent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(display, parent, &root, &parentOfParent, &children, &count) == 0)
                continue;
            next.insert(next.end(), children, children + count);
            if (children != nullptr)
                XFree(children);
        }
        for (Window candidate : next) {
            std::string mark;
            if (!ReadClassMark(display, candidate, property, &mark))
                continue;
            if ((className == nullptr || mark == className) && TitleMatches(display, candidate, windowName))
                return ToHandle(candidate);
        }
        level = std::move(next);
    }
    return nullptr;
}

HWND GetForegroundWindow()
{
    Display* display = OwnXDisplay();
    if (display == nullptr)
        return nullptr;
    Window root = DefaultRootWindow(display);
    {
        // A window manager names the active client window itself.
        Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        Window activeWindow = 0;
        if (XGetWindowProperty(display, root, active, 0, 1, False, XA_WINDOW, &type, &format, &count, &remaining,
                               &data) == Success &&
            data != nullptr && count == 1 && format == 32)
            activeWindow = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
        if (data != nullptr)
            XFree(data);
        if (activeWindow != 0)
            return ToHandle(activeWindow);
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == None || focus == PointerRoot || focus == root)
        return nullptr;
    if (FindWindowRecord(ToHandle(focus)) != nullptr)
        return ToHandle(focus);
    Window topLevel = XTopLevelOf(display, focus);
    return topLevel == 0 ? nullptr : ToHandle(topLevel);
}

HWND GetDesktopWindow()
{
    Display* display = OwnXDisplay();
    return display == nullptr ? nullptr : ToHandle(DefaultRootWindow(display));
}

namespace {

HMONITOR MonitorOf(int index)
{
    return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(index + 1));
}

}  // namespace

BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC proc, LPARAM data)
{
    if (dc != nullptr || clip != nullptr || proc == nullptr || !EnsureSdlVideo())
        return FALSE;
    std::vector<Monitor> monitors = ScreenMonitors();
    for (int index = 0; index < static_cast<int>(monitors.size()); ++index) {
        const SDL_Rect& bounds = monitors[index].area;
        RECT area{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
        if (!proc(MonitorOf(index), nullptr, &area, data))
            break;
    }
    return TRUE;
}

BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info)
{
    int index = static_cast<int>(reinterpret_cast<uintptr_t>(monitor)) - 1;
    Monitor found;
    if (info == nullptr || info->cbSize < sizeof(MONITORINFO) || !ScreenMonitor(index, &found))
        return FALSE;
    const SDL_Rect& bounds = found.area;
    info->rcMonitor = {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    info->rcWork = info->rcMonitor;
    // The primary monitor comes first, and the device's adapter 0 is that monitor.
    info->dwFlags = index == 0 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

HGDIOBJ GetStockObject(int kind)
{
    if (kind < 0 || kind >= static_cast<int>(stockBrushes.size()))
        return nullptr;
    return reinterpret_cast<HGDIOBJ>(&stockBrushes[kind]);
}

bool IsStockObject(HGDIOBJ object)
{
    return AsStockBrush(reinterpret_cast<HBRUSH>(object)) != nullptr;
}

void ApplySizeState(HWND window, SizeState state)
{
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr || record->sizeState == state)
        return;
    record->sizeState = state;
    record->lastProgramChange = Clock::now();
    if (record->userSizing) {
        // A resize by the user cut short by a minimise or maximise still ends.
        record->userSizing = false;
        CallWindowProcedure(window, WM_EXITSIZEMOVE, 0, 0);
        if ((record = FindWindowRecord(window)) == nullptr)
            return;
    }
    ReportSize(*record, SizeKind(state));
}

void HandleDisplayResize(HWND window, int clientWidth, int clientHeight)
{
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr || record->sizeState == SizeState::Minimized)
        return;
    if (clientWidth == record->reportedWidth && clientHeight == record->reportedHeight)
        return;
    auto now = Clock::now();
    // Entering or leaving full screen (done by the device) resizes too.
    bool fullScreen = (SDL_GetWindowFlags(record->sdlWindow) & SDL_WINDOW_FULLSCREEN) != 0;
    bool fullScreenChanged = fullScreen != record->fullScreen;
    record->fullScreen = fullScreen;
    bool programsOwn = fullScreen || fullScreenChanged ||
                       (clientWidth == record->requestedWidth && clientHeight == record->requestedHeight) ||
                       now - record->lastProgramChange < programChangeEcho || record->sizeState == SizeState::Maximized;
    if (!programsOwn && !record->userSizing) {
        record->userSizing = true;
        CallWindowProcedure(window, WM_ENTERSIZEMOVE, 0, 0);
        if ((record = FindWindowRecord(window)) == nullptr)
            return;
    }
    if (!programsOwn)
        record->lastUserResize = now;
    if (record->hostWindow == 0 && (clientWidth < record->minTrackSize.x || clientHeight < record->minTrackSize.y)) {
        // Without a window manager nothing else keeps the minimum.
        SDL_SetWindowSize(record->sdlWindow, std::max<int>(clientWidth, record->minTrackSize.x),
                          std::max<int>(clientHeight, record->minTrackSize.y));
    }
    ReportSize(*record, SizeKind(record->sizeState));
    UpdateScreenSaverInhibit();
}

void EndQuietSizeMoves()
{
    auto now = Clock::now();
    for (HWND handle : AllWindowHandles()) {
        WindowRecord* record = FindWindowRecord(handle);
        if (record == nullptr || !record->userSizing || now - record->lastUserResize < sizeMoveQuiet)
            continue;
        record->userSizing = false;
        CallWindowProcedure(handle, WM_EXITSIZEMOVE, 0, 0);
        // The window is painted at its new size, as after a drag on Windows. The
        // end of the move is noticed inside GetMessage, which this paint then ends.
        if ((record = FindWindowRecord(handle)) != nullptr)
            record->needsPaint = true;
    }
}

std::chrono::steady_clock::time_point NextSizeMoveDeadline()
{
    auto deadline = Clock::time_point::max();
    for (HWND handle : AllWindowHandles()) {
        WindowRecord* record = FindWindowRecord(handle);
        if (record != nullptr && record->userSizing)
            deadline = std::min(deadline, record->lastUserResize + sizeMoveQuiet);
    }
    return deadline;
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

namespace {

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
