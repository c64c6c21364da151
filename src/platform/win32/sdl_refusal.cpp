/*
 * Logs at debug level what SDL refused, with its video driver and SDL's own error.
 */
#include "platform/win32/sdl_refusal.h"

#include "platform/win32/debug_log.h"

#include <SDL2/SDL.h>

void LogSdlRefusal(const char* what)
{
    LogLine(LogLevel::Debug, "%s (SDL video driver %s): %s", what,
            SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "none", SDL_GetError());
}
