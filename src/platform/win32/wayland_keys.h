// XKB key symbols, as a Wayland keyboard reports them, to SDL key codes, so
// that one table (virtual_keys.h) gives the virtual-key codes of both.
#pragma once

#include <SDL2/SDL_keycode.h>

#include <cstdint>

// SDLK_UNKNOWN for a symbol without a virtual-key code.
SDL_Keycode SdlKeyOfKeysym(uint32_t keysym);
