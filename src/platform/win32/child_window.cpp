// Child windows: plain X windows inside an X window of any process.

#include <X11/Xlib.h>

#include <algorithm>

#include "platform/win32/window_kinds.h"
#include "platform/win32/x11_display.h"

// Returns null when there is no X display or the parent X window no longer exists. The child
// receives expose and structure events. It gets a server-side background only for a stock brush
// that is not hollow: black when the brush is black, white for any other colour.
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
    // X rejects zero sizes, so each size is at least 1, and CW_USEDEFAULT gives 1.
    int childWidth = std::max(1, width == CW_USEDEFAULT ? 1 : width);
    int childHeight = std::max(1, width == CW_USEDEFAULT ? 1 : height);
    Window xWindow = 0;
    {
        // The parent can vanish between the existence check and the create request; Failed syncs
        // so that the error is seen here rather than ending the process.
        XErrorTrap trap(display);
        xWindow = XCreateWindow(display, ToXWindow(parent), x == CW_USEDEFAULT ? 0 : x, y, childWidth, childHeight, 0,
                                CopyFromParent, InputOutput, CopyFromParent, mask, &attributes);
        if (trap.Failed())
            return nullptr;
    }
    // The record keeps the size the window was actually created with.
    WindowRecord& record = AddWindowRecord(ToHandle(xWindow));
    record.childWidth = childWidth;
    record.childHeight = childHeight;
    return record.handle;
}
