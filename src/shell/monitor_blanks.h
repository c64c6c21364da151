// Run mode on several monitors: the scene fills the primary monitor, and every
// other monitor is covered by a black window that hides the pointer. Keys,
// buttons, the wheel and a close on such a window act as on the main window,
// so they end the program the same way.
#pragma once

#include "platform/win32/windows.h"

#include <vector>

class MonitorBlanks {
public:
    // Covers every monitor but the primary one; none with a single monitor.
    explicit MonitorBlanks(HWND mainWindow, HINSTANCE instance);
    ~MonitorBlanks();
    MonitorBlanks(const MonitorBlanks&) = delete;
    MonitorBlanks& operator=(const MonitorBlanks&) = delete;

private:
    std::vector<HWND> windows;
};
