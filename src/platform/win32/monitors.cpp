#include "platform/win32/monitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/win32/sdl_video.h"
#include "platform/win32/x11_display.h"

namespace {

// -1: the default screen of DISPLAY.
int chosenScreen = -1;

// Found once and again after SDL reports a display change.
std::optional<std::vector<Monitor>> known;

int DrawScreen(Display* display)
{
    return chosenScreen >= 0 ? chosenScreen : DefaultScreen(display);
}

bool SameArea(const SDL_Rect& one, const SDL_Rect& other)
{
    return one.x == other.x && one.y == other.y && one.w == other.w && one.h == other.h;
}

// Mirrored outputs show one picture: they are one monitor.
void AddArea(std::vector<SDL_Rect>* areas, SDL_Rect area, bool first)
{
    for (const SDL_Rect& other : *areas)
        if (SameArea(other, area))
            return;
    areas->insert(first ? areas->begin() : areas->end(), area);
}

std::vector<SDL_Rect> RandrMonitors(Display* display, int screen)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor) ||
        major * 100 + minor < 105)
        return {};
    XErrorTrap trap(display);
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, RootWindow(display, screen), True, &count);
    std::vector<SDL_Rect> areas;
    for (int i = 0; i < count; ++i)
        AddArea(&areas, {monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height}, monitors[i].primary);
    if (monitors != nullptr)
        XRRFreeMonitors(monitors);
    return trap.Failed() ? std::vector<SDL_Rect>{} : areas;
}

// Heads joined into one screen by Xinerama, where RandR is off.
std::vector<SDL_Rect> XineramaHeads(Display* display)
{
    int eventBase = 0, errorBase = 0;
    if (ScreenCount(display) != 1 || !XineramaQueryExtension(display, &eventBase, &errorBase) ||
        !XineramaIsActive(display))
        return {};
    int count = 0;
    XineramaScreenInfo* heads = XineramaQueryScreens(display, &count);
    std::vector<SDL_Rect> areas;
    for (int i = 0; i < count; ++i)
        AddArea(&areas, {heads[i].x_org, heads[i].y_org, heads[i].width, heads[i].height}, false);
    if (heads != nullptr)
        XFree(heads);
    return areas;
}

int SdlDisplayOf(const SDL_Rect& area)
{
    for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(display, &bounds) == 0 && SameArea(bounds, area))
            return display;
    }
    return -1;
}

std::vector<Monitor> FindMonitors()
{
    std::vector<Monitor> monitors;
    const char* driver = SDL_GetCurrentVideoDriver();
    Display* display = OwnXDisplay();
    if (display == nullptr || driver == nullptr || std::strcmp(driver, "x11") != 0) {
        // The layer-shell saver draws on Wayland's outputs, as SDL lists them.
        for (int sdlDisplay = 0; sdlDisplay < SDL_GetNumVideoDisplays(); ++sdlDisplay) {
            SDL_Rect bounds{};
            if (SDL_GetDisplayBounds(sdlDisplay, &bounds) == 0)
                monitors.push_back({bounds, sdlDisplay});
        }
        return monitors;
    }
    const int screen = DrawScreen(display);
    std::vector<SDL_Rect> areas = RandrMonitors(display, screen);
    if (areas.size() < 2)
        areas = XineramaHeads(display);
    if (areas.size() < 2)
        areas = {{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)}};
    for (const SDL_Rect& area : areas)
        monitors.push_back({area, SdlDisplayOf(area)});
    return monitors;
}

int ForgetOnDisplayChange(void*, SDL_Event* event)
{
    if (event->type == SDL_DISPLAYEVENT)
        known.reset();
    return 1;
}

// A monitor SDL does not know shows the screen's format at its own size.
SDL_DisplayMode OwnMode(const Monitor& monitor)
{
    SDL_DisplayMode mode{};
    SDL_GetDesktopDisplayMode(0, &mode);
    mode.w = monitor.area.w;
    mode.h = monitor.area.h;
    mode.driverdata = nullptr;
    return mode;
}

// ":1.1" from ":1" or ":1.0", "host:1.1" from "host:1".
std::string DisplayNameOnScreen(const char* name, int screen)
{
    std::string text = name;
    const size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
        const size_t dot = text.find('.', colon);
        if (dot != std::string::npos)
            text.erase(dot);
    }
    return text + "." + std::to_string(screen);
}

}  // namespace

void PrepareSdlForScreen()
{
    // With RandR, SDL lists every screen's outputs and makes its windows on
    // the screen of its first display, whatever DISPLAY says. Without, it
    // has one display: the default screen of its connection, ours.
    Display* display = OwnXDisplay();
    if (display != nullptr && ScreenCount(display) > 1)
        SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
}

bool DrawOnScreen(int screen)
{
    Display* display = OwnXDisplay();
    if (display == nullptr || screen < 0 || screen >= ScreenCount(display))
        return false;
    if (screen == DrawScreen(display))
        return true;
    if (SdlVideoStarted())
        return false;
    // SDL opens the display DISPLAY names and makes its windows on that
    // display's default screen; there is no other way to choose it.
    setenv("DISPLAY", DisplayNameOnScreen(DisplayString(display), screen).c_str(), 1);
    chosenScreen = screen;
    known.reset();
    return true;
}

std::vector<Monitor> ScreenMonitors()
{
    if (!EnsureSdlVideo())
        return {};
    if (!known) {
        static bool watching = false;
        if (!watching) {
            watching = true;
            SDL_AddEventWatch(ForgetOnDisplayChange, nullptr);
        }
        known = FindMonitors();
    }
    return *known;
}

bool ScreenMonitor(int index, Monitor* monitor)
{
    std::vector<Monitor> monitors = ScreenMonitors();
    if (index < 0 || index >= static_cast<int>(monitors.size()))
        return false;
    *monitor = monitors[index];
    return true;
}

std::vector<SDL_DisplayMode> MonitorModes(const Monitor& monitor)
{
    if (monitor.sdlDisplay < 0)
        return {OwnMode(monitor)};
    std::vector<SDL_DisplayMode> modes;
    for (int i = 0; i < SDL_GetNumDisplayModes(monitor.sdlDisplay); ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(monitor.sdlDisplay, i, &mode) == 0)
            modes.push_back(mode);
    }
    return modes;
}

bool MonitorDesktopMode(const Monitor& monitor, SDL_DisplayMode* mode)
{
    if (monitor.sdlDisplay < 0) {
        *mode = OwnMode(monitor);
        return true;
    }
    return SDL_GetDesktopDisplayMode(monitor.sdlDisplay, mode) == 0;
}

bool MonitorCurrentMode(const Monitor& monitor, SDL_DisplayMode* mode)
{
    if (monitor.sdlDisplay < 0) {
        *mode = OwnMode(monitor);
        return true;
    }
    return SDL_GetCurrentDisplayMode(monitor.sdlDisplay, mode) == 0;
}

const char* MonitorName(const Monitor& monitor)
{
    const char* name = monitor.sdlDisplay >= 0 ? SDL_GetDisplayName(monitor.sdlDisplay) : nullptr;
    return name != nullptr ? name : "";
}

int ShowFullScreen(SDL_Window* window, const Monitor& monitor, const SDL_DisplayMode& mode)
{
    if (monitor.sdlDisplay < 0) {
        // SDL's full screen would cover its whole display, every head of it:
        // the window is laid over the monitor instead, in its one mode.
        SDL_SetWindowPosition(window, monitor.area.x, monitor.area.y);
        SDL_SetWindowSize(window, monitor.area.w, monitor.area.h);
        return 0;
    }
    const int display = monitor.sdlDisplay;
    SDL_DisplayMode desktop{};
    const bool desktopKnown = SDL_GetDesktopDisplayMode(display, &desktop) == 0;
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    // Change the display's mode only where the chosen one differs from the
    // desktop's; a desktop mode SDL cannot tell is taken to differ.
    if (desktopKnown && mode.w == desktop.w && mode.h == desktop.h && mode.refresh_rate == desktop.refresh_rate)
        return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return SDL_SetWindowDisplayMode(window, &mode) || SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
}
