// Top-level windows: SDL OpenGL windows of their own on the display, with
// their style, the screen saver held off while one covers the screen, and
// resizes by the user told apart from the program's own. An embedded window
// is made the same way (CreateSdlGlWindow) and resized by its host.

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>

#include "platform/win32/resource_objects.h"
#include "platform/win32/monitors.h"
#include "platform/win32/native_window.h"
#include "platform/win32/sdl_refusal.h"
#include "platform/win32/sdl_video.h"
#include "platform/win32/sdl_x_error_trap.h"
#include "platform/win32/window_events.h"
#include "platform/win32/window_kinds.h"
#include "platform/win32/x11_display.h"

namespace {

using Clock = std::chrono::steady_clock;

// A resize by the user is over after this much quiet.
constexpr auto sizeMoveQuiet = std::chrono::milliseconds(250);
// Size changes this soon after the program's own request are its echo.
constexpr auto programChangeEcho = std::chrono::milliseconds(300);

bool Decorated(DWORD style)
{
    return (style & WS_CAPTION) == WS_CAPTION;
}
bool Resizable(DWORD style)
{
    return (style & WS_THICKFRAME) != 0;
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

}  // namespace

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

void ApplyStyle(WindowRecord& record, DWORD style)
{
    record.style = style;
    if (record.sdlWindow == nullptr || record.hostWindow != 0)
        return;
    SDL_SetWindowBordered(record.sdlWindow, Decorated(style) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(record.sdlWindow, Resizable(style) ? SDL_TRUE : SDL_FALSE);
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

void LeaveFullScreen(SDL_Window* window)
{
    SDL_SetWindowFullscreen(window, 0);
    // SDL waits for a re-bordered window to be viewable, which a minimised one is not.
    WindowRecord* record = FindWindowRecordBySdlId(SDL_GetWindowID(window));
    if (record != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) == 0)
        ApplyStyle(*record, record->style);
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
