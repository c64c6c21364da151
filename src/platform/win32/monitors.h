// The monitors of the X screen our windows are drawn on: the screen DISPLAY
// names, or the one a host window lies on. SDL 2.26 lists the outputs of
// every screen of a display, makes its windows on whichever its list puts
// first, and knows nothing of Xinerama, so its display list cannot say this.
// Windows' monitor calls, the Direct3D adapters and the full-screen window all
// ask here. Implemented: RandR monitors, Xinerama heads, the whole screen; the
// layer-shell saver on Wayland keeps SDL's outputs. Not implemented: work areas
// (a monitor's work area is the monitor).
#pragma once

#include <SDL2/SDL.h>

#include <vector>

struct Monitor {
    SDL_Rect area;        // in the screen's coordinates
    int sdlDisplay = -1;  // SDL's display of exactly this area, or -1
};

// Before SDL's video starts: SDL then sees only the screen we draw on.
void PrepareSdlForScreen();
// Draws on the given screen of the display instead of DISPLAY's own; false
// when SDL already draws on another one.
bool DrawOnScreen(int screen);

// The screen's monitors, the primary one first: RandR's monitors of the
// screen where it has more than one, else the Xinerama heads, else the whole
// screen. Empty without a display.
std::vector<Monitor> ScreenMonitors();
// False past the last monitor.
bool ScreenMonitor(int index, Monitor* monitor);

// The modes the monitor can show; one, its own, where SDL does not know it.
std::vector<SDL_DisplayMode> MonitorModes(const Monitor& monitor);
// False when SDL cannot tell.
bool MonitorDesktopMode(const Monitor& monitor, SDL_DisplayMode* mode);
bool MonitorCurrentMode(const Monitor& monitor, SDL_DisplayMode* mode);
// SDL's name for the monitor; empty where SDL does not know it.
const char* MonitorName(const Monitor& monitor);

// Covers the monitor with the window in the mode (the desktop's or another of
// MonitorModes); 0 on success, else SDL's error code.
int ShowFullScreen(SDL_Window* window, const Monitor& monitor, const SDL_DisplayMode& mode);
