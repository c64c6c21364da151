/*
 * Traps X errors during SDL calls and reports whether any request failed.
 */
#include "platform/win32/sdl_x_error_trap.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include "platform/win32/x11_display.h"

SdlXErrorTrap::SdlXErrorTrap()
{
    // The handler serves every connection; ours is only there to sync.
    if (Display* display = OwnXDisplay())
        trap = std::make_unique<XErrorTrap>(display);
}

SdlXErrorTrap::~SdlXErrorTrap() = default;

bool SdlXErrorTrap::Failed(SDL_Window* window)
{
    if (trap == nullptr)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Syncing through the SDL window's own connection first makes its pending errors arrive before
    // the trap is checked.
    if (window != nullptr && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        XSync(info.info.x11.display, False);
    return trap->Failed();
}
