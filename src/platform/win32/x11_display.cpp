#include "platform/win32/x11_display.h"

#include <unistd.h>

#include <cstdlib>

namespace {

bool trappedError = false;

int RecordError(Display*, XErrorEvent*)
{
    trappedError = true;
    return 0;
}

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
    _exit(1);
}

}  // namespace

Display* OwnXDisplay()
{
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
    XSetIOErrorHandler(EndOnLostDisplay);
}

XErrorTrap::XErrorTrap(Display* connection) : display(connection)
{
    XSync(display, False);
    trappedError = false;
    previous = XSetErrorHandler(RecordError);
}

XErrorTrap::~XErrorTrap()
{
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
    return status != 0 && !trap.Failed();
}

Window XTopLevelOf(Display* display, Window window)
{
    XErrorTrap trap(display);
    Window current = window;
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
    if (!XTranslateCoordinates(display, window, attributes.root, 0, 0, &rootX, &rootY, &child) || trap.Failed())
        return false;
    *x = rootX;
    *y = rootY;
    *width = attributes.width;
    *height = attributes.height;
    return true;
}
