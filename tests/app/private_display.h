// A private X server for tests that grab input or need two monitors: started
// by the test, ended with it. Its clients (the saver, xdotool, hosts) find it
// through DISPLAY, which is set while the object lives.
#pragma once

#include <string>

typedef struct _XDisplay Display;

class PrivateDisplay {
public:
    enum class Kind {
        Xvfb,             // one 1280x1024 screen
        XvfbWithOpenbox,  // the same, managed by the openbox window manager
        TwoMonitorXorg,   // Xorg's dummy driver, two 800x600 monitors side by side
        XineramaXorg      // two dummy heads of 800x600 side by side, joined by Xinerama (no RandR)
    };
    explicit PrivateDisplay(Kind kind);
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // Empty when the server could not start; Failure says why.
    const std::string& Name() const { return name; }
    const std::string& Failure() const { return failure; }
    Display* Connection() const { return connection; }
    // Starts openbox now, as a session does that starts it after other
    // programs; true once it manages the display.
    bool StartWindowManager();

private:
    bool Start(const std::string& command, int number);

    std::string name;
    std::string failure;
    std::string folder;
    std::string previousDisplay;
    bool hadDisplay = false;
    bool displaySet = false;
    int pid = -1;
    int managerPid = -1;
    Display* connection = nullptr;
};

// Our top-level window of the saver's class, under the window manager's frame,
// or 0 once the limit passed.
unsigned long WaitForFramedSaverWindow(Display* display, int limitMs);

// ":N", the name of X display number `number`.
std::string XDisplayName(int number);

// A program the test needs, looked up in PATH and the given folder; empty when missing.
std::string FindProgram(const std::string& name, const std::string& folder = "");
