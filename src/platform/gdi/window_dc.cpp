// Contexts over a window's X window: painting goes straight to the X server.
#include <X11/Xlib.h>

#include "platform/gdi/gdi_objects.h"
#include "platform/win32/x11_display.h"
#include "platform/win32/native_window.h"
#include "platform/win32/windows.h"

namespace {

HDC__* OpenWindowContext(HWND window)
{
    // The context draws on the window's X window; both the display and the X window must be known,
    // or no context is made.
    Display* display = X11DisplayOf(window);
    const unsigned long xWindow = X11WindowOf(window);
    if (display == nullptr || xWindow == 0)
        return nullptr;
    HDC__* dc = NewDeviceContext();
    dc->isWindow = true;
    dc->target = {window, display, xWindow};
    return dc;
}

// Painting is done once the server has the pixels.
void CloseWindowContext(HDC__* dc)
{
    // The trap's destructor syncs with the server after the context is freed, so drawing errors
    // still pending, for example because the window vanished, are recorded instead of going to
    // Xlib's default handler.
    XErrorTrap trap(dc->target.display);
    FreeDeviceContext(dc);
}

}  // namespace

HDC GetDC(HWND window)
{
    return window != nullptr ? OpenWindowContext(window) : nullptr;
}

int ReleaseDC(HWND window, HDC dc)
{
    HDC__* live = LiveDeviceContext(dc);
    // A context is released only by the window that opened it, and only if it is a window context.
    if (live == nullptr || !live->isWindow || live->target.window != window)
        return 0;
    CloseWindowContext(live);
    return 1;
}

HDC BeginPaint(HWND window, LPPAINTSTRUCT paint)
{
    if (paint == nullptr || window == nullptr)
        return nullptr;
    *paint = PAINTSTRUCT{};
    HDC__* dc = OpenWindowContext(window);
    if (dc == nullptr)
        return nullptr;
    RECT client{};
    GetClientRect(window, &client);
    paint->hdc = dc;
    // The whole client area is reported as needing paint, whatever was actually invalid.
    paint->rcPaint = client;
    // The window is marked valid at once, so a paint request is not repeated for it.
    ValidateRect(window, nullptr);
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    if (paint == nullptr)
        return FALSE;
    // EndPaint succeeds exactly when ReleaseDC accepts the context for this window.
    return ReleaseDC(window, paint->hdc) == 1 ? TRUE : FALSE;
}
