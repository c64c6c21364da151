// Runs the real quib binary as a host would, and looks at its windows and the
// pointer through our own X connection.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xlib.h>

class SaverProcess {
public:
    explicit SaverProcess(const std::vector<std::string>& args);
    // Runs the given copy of the program instead of the built one, with
    // "NAME=value" entries added to its environment.
    SaverProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& environment = {});
    ~SaverProcess();
    SaverProcess(const SaverProcess&) = delete;
    SaverProcess& operator=(const SaverProcess&) = delete;

    // The exit code, or nothing when it still runs after the limit.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit);
    bool Running();
    // Ends it as a host's SIGKILL or a crash would.
    void Kill();
    void Signal(int number);
    int Pid() const { return pid; }

private:
    int pid = -1;
    std::optional<int> exitCode;
};

// The shown top-level window of the saver's class, or 0 once the limit passed.
Window WaitForSaverWindow(Display* display, std::chrono::milliseconds limit);
// A top-level window titled exactly so, or 0.
Window WaitForWindowNamed(Display* display, const char* name, std::chrono::milliseconds limit);
// A shown message box of the program, or 0.
Window WaitForMessageBox(Display* display, std::chrono::milliseconds limit);
bool SaverWindowExists(Display* display);
// True when the window has any child window (a preview, an embedded saver).
bool HasChildWindow(Display* display, Window window);
// Shown top-level windows of the saver's class.
int CountSaverWindows(Display* display);
// True while the window exists and is shown.
bool WindowShown(Display* display, Window window);
// The window's rectangle on the screen.
void WindowGeometry(Display* display, Window window, int* x, int* y, int* width, int* height);

// What the window manager sends when the user closes a window.
void SendDeleteWindow(Display* display, Window window);

// xdotool with the given arguments, on the given display or the test's;
// true when it succeeded.
bool Xdotool(const std::string& args, const std::string& displayName = "");
