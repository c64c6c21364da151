// Catches the X errors of a few requests instead of letting Xlib's default
// handler end the process: a window of another program can vanish at any time.
#pragma once

#include <X11/Xlib.h>

class XErrorTrap {
public:
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Waits for the server to answer every request so far.
    bool Failed();

private:
    Display* display;
    int (*previous)(Display*, XErrorEvent*);
};
