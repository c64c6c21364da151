// SDL key codes to Windows virtual-key codes, and key symbols (X's and XKB's,
// the same numbers) to SDL key codes.
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <cstdint>

#include "platform/win32/win_types.h"

// Never 0: a key no layout names gets VK_UNASSIGNED.
WORD VirtualKeyOf(const SDL_Keysym& key);
// Keys that set the extended-key bit of a key message.
bool IsExtendedKey(const SDL_Keysym& key);
// SDLK_UNKNOWN for a symbol without a virtual-key code.
SDL_Keycode SdlKeyOfKeysym(uint32_t keysym);
