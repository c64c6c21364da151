// Window classes and windows.
//
// Implements: RegisterClassA/UnregisterClassA; CreateWindowExA for top-level
// windows (SDL windows made with SDL_WINDOW_OPENGL, the pixel format set first:
// 8-bit RGBA, 24-bit depth, 8-bit stencil, double buffer) and for
// child windows of any X window (Xlib); DestroyWindow, ShowWindow, UpdateWindow,
// SetWindowPos, Get/SetWindowLongA (GWL_STYLE: WS_OVERLAPPEDWINDOW is decorated
// and resizable, WS_POPUP is neither), GetWindowRect, GetClientRect,
// SetWindowTextA, IsWindow, ValidateRect/InvalidateRect, GetSystemMetrics
// (SM_CXSCREEN/SM_CYSCREEN of the primary monitor), FindWindowA (class of a
// top-level window of any process on the display), GetForegroundWindow,
// LoadIconA, LoadCursorA, GetStockObject (brushes).
//
// An HWND is the X window id of the window, so that a number read from a
// command line, and windows of other processes, are handles too.
//
// Display events arrive as: WM_KEYDOWN/WM_KEYUP (WM_SYSKEYDOWN/WM_SYSKEYUP while
// Alt is held, and for F10) with virtual-key codes; lParam holds a repeat count
// of 1, bit 24 for extended keys, bit 29 while Alt is held, bit 30 on repeats
// and key-ups, bit 31 on key-ups, and no scan code (X gives none in Windows
// terms); WM_MOUSEMOVE, WM_LBUTTONDOWN/UP, WM_RBUTTONDOWN/UP, WM_MBUTTONDOWN/UP
// (client coordinates, MK_* state), WM_MOUSEWHEEL (screen coordinates, +-120 a
// notch); WM_SETCURSOR (HTCLIENT) before each WM_MOUSEMOVE; WM_SIZE with
// SIZE_MINIMIZED/SIZE_MAXIMIZED/SIZE_RESTORED; WM_ENTERSIZEMOVE and one
// WM_EXITSIZEMOVE around a resize by the user (X says nothing about a drag, so
// a burst of size changes not asked for by the program counts as one drag,
// ended by 250 ms of quiet); WM_GETMINMAXINFO at creation and at each style
// change (its ptMinTrackSize becomes the window's enforced minimum size);
// WM_PAINT on expose (child windows too); WM_CLOSE when the window manager
// closes the window; WM_DESTROY when a child window's foreign parent goes away.
//
// Does not deliver: WM_ENTERMENULOOP/WM_EXITMENULOOP (a menu is attached as
// data, never shown as a menu bar, so no menu loop ever runs); WM_POWERBROADCAST
// (X has no suspend notification); WM_SYSCOMMAND from the system (there is no
// window menu, and no request to power the display down reaches a client: the
// screen saver is instead held off with SDL_DisableScreenSaver while a
// top-level window covers the primary screen); WM_ACTIVATE/WM_ACTIVATEAPP;
// input messages for child windows. A top-level window with WS_EX_NOACTIVATE
// is left alone by the window manager (override-redirect) and never given the
// focus; one whose class brush is BLACK_BRUSH shows black until drawn.
// Refused (null or FALSE): extended styles other than WS_EX_TOPMOST,
// WS_EX_APPWINDOW and WS_EX_NOACTIVATE, window and class extra bytes, class
// menus, GWL_ indexes other than GWL_STYLE/GWL_EXSTYLE (GWL_WNDPROC cannot fit
// a LONG here). The size given to CreateWindowEx is taken as the client size,
// because a window manager's frame is known only once the window is shown;
// SetWindowPos and GetWindowRect account for the frame once it is known.
// A WS_CHILD window of a CS_OWNDC class is a window a Direct3D device can
// render into, embedded in a foreign window (a screensaver host's): it always
// covers that window (SetWindowPos does not move or size it; it follows the
// host's size, which its procedure sees as a resize by the user), is mapped
// without taking the input focus, and selects no keyboard or mouse input, so
// that these reach the host; when the host window goes away it gets WM_CLOSE.
#pragma once

#include "platform/win32/win_message.h"

typedef WORD ATOM;

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
typedef WNDCLASSA WNDCLASS;

// Integer resource ids travel in the name pointer.
inline LPSTR MAKEINTRESOURCEA(WORD id)
{
    return reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(id));
}
inline LPSTR MAKEINTRESOURCE(WORD id)
{
    return MAKEINTRESOURCEA(id);
}
inline bool IS_INTRESOURCE(LPCSTR name)
{
    return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0;
}

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;

constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

constexpr int GWL_WNDPROC = -4;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;

#define HWND_TOP (static_cast<HWND>(nullptr))
#define HWND_BOTTOM (reinterpret_cast<HWND>(static_cast<intptr_t>(1)))
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-2)))

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

// Stock icons and cursors (LoadIconA/LoadCursorA with a null instance).
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDI_ERROR MAKEINTRESOURCEA(32513)
#define IDI_QUESTION MAKEINTRESOURCEA(32514)
#define IDI_WARNING MAKEINTRESOURCEA(32515)
#define IDI_INFORMATION MAKEINTRESOURCEA(32516)
#define IDI_WINLOGO MAKEINTRESOURCEA(32517)
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_HAND MAKEINTRESOURCEA(32649)

// Stock objects: only the brushes are served here; other kinds give null.
// They are not GDI objects: the GDI stand-in must check IsStockObject.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;

// 0 on failure (null procedure or class name, a class of that name exists).
ATOM RegisterClassA(const WNDCLASSA* windowClass);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
// Sends WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE (-1 from WM_CREATE refuses the
// window), then WM_SHOWWINDOW when WS_VISIBLE, and WM_SIZE. A WS_CHILD window
// needs a parent that is an existing X window (usually of another process).
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Sends WM_DESTROY then WM_NCDESTROY; the handle is invalid afterwards.
BOOL DestroyWindow(HWND window);
BOOL ShowWindow(HWND window, int showCommand);
// Sends WM_PAINT at once when the window needs painting.
BOOL UpdateWindow(HWND window);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
LONG GetWindowLongA(HWND window, int index);
LONG SetWindowLongA(HWND window, int index, LONG value);
// Screen coordinates of the whole window (frame included for our own windows).
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL SetWindowTextA(HWND window, LPCSTR text);
BOOL IsWindow(HWND window);
// Both ignore the rectangle: the whole window is validated or invalidated.
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
int GetSystemMetrics(int index);
// A top-level window of that class in any process on the display (the title is
// not compared; a null class matches any of ours). Null when there is none.
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
// The window that has the input focus (of any process); null when none.
HWND GetForegroundWindow();
// The root window of the display's default screen; null without a display.
HWND GetDesktopWindow();

// Monitors: one per SDL display, the primary one (MONITORINFOF_PRIMARY) first;
// its work area is its whole area.
struct HMONITOR__;
typedef HMONITOR__* HMONITOR;
struct MONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};
constexpr DWORD MONITORINFOF_PRIMARY = 0x00000001;
typedef BOOL(CALLBACK* MONITORENUMPROC)(HMONITOR monitor, HDC dc, RECT* monitorRect, LPARAM data);
// Calls proc for every monitor until it returns FALSE; only a null dc and
// clip are supported.
BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC proc, LPARAM data);
BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info);

// The program's icon by id (win_resources.h), or a stock icon with a null
// instance; null when unknown. Icons live for the process.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HGDIOBJ GetStockObject(int kind);
// For the GDI stand-in: stock objects are never deleted.
bool IsStockObject(HGDIOBJ object);

inline ATOM RegisterClass(const WNDCLASSA* c)
{
    return RegisterClassA(c);
}
inline BOOL UnregisterClass(LPCSTR name, HINSTANCE instance)
{
    return UnregisterClassA(name, instance);
}
inline HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                           int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    return CreateWindowExA(exStyle, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}
inline LONG GetWindowLong(HWND w, int index)
{
    return GetWindowLongA(w, index);
}
inline LONG SetWindowLong(HWND w, int index, LONG value)
{
    return SetWindowLongA(w, index, value);
}
inline BOOL SetWindowText(HWND w, LPCSTR text)
{
    return SetWindowTextA(w, text);
}
inline HWND FindWindow(LPCSTR className, LPCSTR windowName)
{
    return FindWindowA(className, windowName);
}
inline HICON LoadIcon(HINSTANCE instance, LPCSTR name)
{
    return LoadIconA(instance, name);
}
inline HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name)
{
    return LoadCursorA(instance, name);
}
