// A virtual X server of the test's own, with the openbox window manager on it,
// for behaviour that only shows under a window manager. While it lives,
// DISPLAY names it, so that the saver and xdotool run there.
#pragma once

#include <X11/Xlib.h>

#include <string>

class PrivateDisplay {
public:
    PrivateDisplay();
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // Null when the server or the window manager did not come up.
    Display* Connection() const { return connection; }

private:
    int serverPid = -1;
    int managerPid = -1;
    Display* connection = nullptr;
    std::string previousDisplay;
    bool hadDisplay = false;
};

// Our top-level window of the saver's class, under the window manager's frame,
// or 0 once the limit passed.
Window WaitForFramedSaverWindow(Display* display, int limitMs);
