#include "platform/win32/sdl_video.h"

#include "platform/win32/lost_display.h"
#include "platform/win32/monitors.h"
#include "platform/win32/sdl_refusal.h"
#include "platform/win32/wayland_display.h"
#include "platform/win32/x11_display.h"

#include <SDL2/SDL.h>

#include <cstdlib>

namespace {

bool started = false;
Display* sdlDisplay = nullptr;

}  // namespace

bool EnsureSdlVideo()
{
    if (started)
        return true;
    // X11 even under Wayland: other processes' windows and child windows need
    // X. Only the layer-shell saver, which draws on layer surfaces of its own,
    // asks SDL for Wayland's outputs and OpenGL driver.
    const bool wayland = WaylandDisplay() != nullptr;
    if (!wayland && std::getenv("DISPLAY") == nullptr)
        return false;
    // Above SDL_VIDEODRIVER, which many Wayland sessions set to "wayland".
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, wayland ? "wayland" : "x11", SDL_HINT_OVERRIDE);
    if (!wayland)
        PrepareSdlForScreen();
    // The screen saver is held off only while a full-screen window lives.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A screen saver is ended by signals from its host; SDL would turn them into events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL would minimise a full-screen window on every focus loss it reads,
    // however late: the event pump decides, on the display's present state.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Without a session bus libdbus would start one (dbus-launch) and wait for
    // it, stalling the start; SDL then goes without D-Bus, as it would anyway.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        EndProcessIfDisplayLost();
        LogSdlRefusal("SDL video refused to start");
        return false;
    }
    SDL_StopTextInput();
    EndProcessWhenDisplayIsLost();
    started = true;
    // SDL_Quit also closes SDL's D-Bus connection, which outlives the video subsystem.
    std::atexit([] {
        started = false;
        sdlDisplay = nullptr;
        SDL_Quit();
    });
    return true;
}

bool SdlVideoStarted()
{
    return started;
}

Display* SdlXDisplay()
{
    return sdlDisplay;
}

void RememberSdlXDisplay(Display* display)
{
    sdlDisplay = display;
}

#if defined(__SANITIZE_ADDRESS__)
// SDL starts D-Bus with its video; without a session bus libdbus's failed
// autolaunch keeps a read buffer that nothing can free.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

// GCC 12's runtime sizes a dynamic TLS block that starts 16 bytes past a page
// boundary from the header glibc 2.19 put before it. Today's glibc has none, so
// it reads its own allocation header as the block's range, and the leak check
// crashes scanning it (the GL driver's blocks come from malloc). Without the
// interception such blocks are kept as ld.so's allocations, and what they hold
// is still scanned.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif
