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
    // Runs the given copy of the program instead of the built one.
    SaverProcess(const std::string& program, const std::vector<std::string>& args);
    ~SaverProcess();
    SaverProcess(const SaverProcess&) = delete;
    SaverProcess& operator=(const SaverProcess&) = delete;

    // The exit code, or nothing when it still runs after the limit.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit);
    bool Running();
    void Signal(int number);
    int Pid() const { return pid; }

private:
    int pid = -1;
    std::optional<int> exitCode;
};

// The top-level window of the saver's class, or 0 once the limit passed.
Window WaitForSaverWindow(Display* display, std::chrono::milliseconds limit);
// A top-level window titled exactly so (the message box), or 0.
Window WaitForWindowNamed(Display* display, const char* name, std::chrono::milliseconds limit);
bool SaverWindowExists(Display* display);

// What the window manager sends when the user closes a window.
void SendDeleteWindow(Display* display, Window window);

// xdotool with the given arguments; true when it succeeded.
bool Xdotool(const std::string& args);
