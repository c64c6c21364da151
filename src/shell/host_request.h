// Host mode's command line: xscreensaver, xsecurelock and similar hosts start
// a saver with -root or -window-id ID, or name their window in
// XSCREENSAVER_WINDOW, and expect it to draw there.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct HostRequest {
    bool hosted = false;
    unsigned long window = 0;  // 0 stands for the default screen's root window
    bool showFps = false;
    bool layerShell = false;  // --layer-shell: on a Wayland desktop, a layer surface per output
    std::string pidFile;      // --pidfile FILE: written once running, removed at exit
    std::string error;        // set when a named window id is not a number, or a switch lacks its file
};

// Each switch may also be written with two dashes. -window-id ID wins; -root means XSCREENSAVER_WINDOW when the host set it
// (xscreensaver gives each monitor its own window), else the root window;
// XSCREENSAVER_WINDOW alone counts only when no mode of the saver is named.
// --layer-shell and --pidfile FILE are read here too.
HostRequest ReadHostRequest(const std::vector<std::string>& args, const char* xscreensaverWindow);

// An X window id in decimal or 0x hex; nothing for anything else or 0.
std::optional<unsigned long> ParseWindowId(const std::string& text);
