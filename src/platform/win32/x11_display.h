// This layer's own X connection (used for other processes' windows, child
// windows, the pointer and the class marker), and a scoped trap for X errors so
// that a window that vanished gives a failure instead of ending the process.
#pragma once

#include <X11/Xlib.h>

// Null without a display; opened on first use, closed at exit.
Display* OwnXDisplay();

// A broken connection (the X server is gone) ends the process at once with
// exit code 1. Xlib would call exit(), whose handlers then wait on the dead
// connection for ever. Covers every connection of the process, and a fault
// (in the GL driver) once the server has gone.
void EndProcessWhenDisplayIsLost();

class XErrorTrap {
public:
    explicit XErrorTrap(Display* connection);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;
    // Syncs with the server; true when any request since construction failed.
    bool Failed();

private:
    Display* display;
    int (*previous)(Display*, XErrorEvent*);
};

bool XWindowExists(Display* display, Window window);
// The top-level ancestor of the window (the child of the root); 0 for the root.
Window XTopLevelOf(Display* display, Window window);
// The window's origin in root coordinates and its size; false when it is gone.
bool XWindowScreenRect(Display* display, Window window, int* x, int* y, int* width, int* height);
