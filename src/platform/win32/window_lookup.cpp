// Windows of any process on the display: found by class, the focused one and
// the desktop.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>
#include <vector>

#include "platform/win32/window_kinds.h"
#include "platform/win32/x11_display.h"

namespace {

// The X property that MarkWithClass writes on each window this layer makes, and that FindWindowA
// reads back. It lives on the X server, so a process on the same display can find windows made by
// another.
constexpr char classPropertyName[] = "_QUIB_WINDOW_CLASS";

// Asks for at most 1024 32-bit units of the property. Only 8-bit data counts as a mark, so a
// property in another format yields false. The buffer Xlib returns is freed in every case.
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

// A null title matches every window. Otherwise the window's WM_NAME must equal the title exactly,
// and a window that has no name never matches.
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

}  // namespace

// Replaces any earlier mark with the class name as UTF8_STRING. It is written without a
// terminating zero, because ReadClassMark takes the length from the property's count. The trap
// absorbs an error, such as a window that has already gone, and the result is ignored. Without a
// display nothing is marked.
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

// Walks two levels below the root, level by level: first the root's children, then their children.
// It returns the first marked window whose class and title both match, and a null className
// matches any marked window. Example: a client window inside a window manager's frame is missed at
// depth 0, because the frame has no mark, and found at depth 1.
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
            // A parent that vanished after it was listed fails the query and is skipped, not
            // treated as an error.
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
        // Only two levels are ever searched, so windows nested deeper than a frame's child are not
        // found.
        level = std::move(next);
    }
    return nullptr;
}

// Prefers the window manager's _NET_ACTIVE_WINDOW on the root, and falls back to the X input focus
// only when that gives nothing.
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
        // The value is accepted only as exactly one 32-bit item. A zero there means no active
        // window, and control falls through to the input focus.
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
    // No focus, focus following the pointer, or focus on the root itself: none of these counts as
    // a foreground window.
    if (focus == None || focus == PointerRoot || focus == root)
        return nullptr;
    // A window this layer made is returned as it is, even a child window. Any other focused window
    // is raised to its top-level ancestor, and 0 from XTopLevelOf gives null.
    if (FindWindowRecord(ToHandle(focus)) != nullptr)
        return ToHandle(focus);
    Window topLevel = XTopLevelOf(display, focus);
    return topLevel == 0 ? nullptr : ToHandle(topLevel);
}

// The root window stands for the desktop. The result is null without a display.
HWND GetDesktopWindow()
{
    Display* display = OwnXDisplay();
    return display == nullptr ? nullptr : ToHandle(DefaultRootWindow(display));
}
