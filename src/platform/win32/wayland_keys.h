// A Wayland keyboard's keys: the compositor's XKB keymap and the state of its
// modifiers, kept here, turn a key code into the SDL key symbol an SDL window
// would report for it (virtual_keys.h gives its virtual-key code).
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <cstdint>

// The keymap of a wl_keyboard keymap event; closes the descriptor.
void ReadWaylandKeymap(uint32_t format, int fd, uint32_t size);
void SetWaylandModifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group);
// The key's own symbol, whatever the modifiers make of it, as a virtual key
// is, and the modifiers held; false before any keymap or for a key without one.
bool WaylandKeysym(uint32_t key, SDL_Keysym* keysym);
// In a forked copy: the keymap it inherited is its parent's.
void ForgetWaylandKeymap();
