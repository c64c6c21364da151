// The test's own X connection, for windows that stand for another client's.
#pragma once

#include <X11/Xlib.h>
#include <unistd.h>

// One connection for the whole run, retried: Xvfb resets, and refuses clients
// for a moment, whenever its last client leaves.
inline Display* TestDisplay()
{
    static Display* display = [] {
        Display* opened = XOpenDisplay(nullptr);
        for (int attempt = 0; opened == nullptr && attempt < 50; ++attempt) {
            usleep(100 * 1000);
            opened = XOpenDisplay(nullptr);
        }
        return opened;
    }();
    return display;
}
