/*
 * Turns Wayland key codes into SDL key symbols using one XKB context, keymap and state held in
 * file-scope pointers. ReadWaylandKeymap compiles the keymap the compositor sends and creates a
 * fresh state; until it succeeds, WaylandKeysym answers false. SetWaylandModifiers feeds the
 * modifier events into that state, which WaylandKeysym reads for the modifier mask.
 * ForgetWaylandKeymap nulls the pointers without releasing them.
 */
#include "platform/win32/wayland_keys.h"

#include "platform/win32/virtual_keys.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

namespace {

xkb_context* context = nullptr;
xkb_keymap* keymap = nullptr;
xkb_state* state = nullptr;

}  // namespace

void ReadWaylandKeymap(uint32_t format, int fd, uint32_t size)
{
    // The descriptor is closed on every path, including the ignored formats.
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return;
    }
    // The mapping stays readable after the descriptor is closed just below.
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED)
        return;
    if (context == nullptr)
        context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // size - 1 leaves out the terminating NUL that the sent keymap text ends with.
    xkb_keymap* read = xkb_keymap_new_from_buffer(context, static_cast<const char*>(text), size - 1,
                                                  XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (read == nullptr)
        return;
    // The old state and keymap are released only once the new keymap has compiled; a failed
    // compile keeps the previous ones.
    xkb_state_unref(state);
    xkb_keymap_unref(keymap);
    keymap = read;
    state = xkb_state_new(keymap);
}

void SetWaylandModifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group)
{
    if (state != nullptr)
        xkb_state_update_mask(state, depressed, latched, locked, 0, 0, group);
}

bool WaylandKeysym(uint32_t key, SDL_Keysym* keysym)
{
    if (state == nullptr)
        return false;
    // Wayland's key codes are evdev's; XKB's start 8 higher, as X's do.
    const xkb_keycode_t code = key + 8;
    const xkb_keysym_t* symbols = nullptr;
    xkb_layout_index_t layout = xkb_state_key_get_layout(state, code);
    // Level 0 takes the key's unshifted symbol. Shift+A therefore gives the symbol of a, with
    // KMOD_LSHIFT set in the modifiers.
    if (xkb_keymap_key_get_syms_by_level(keymap, code, layout, 0, &symbols) < 1)
        return false;
    *keysym = SDL_Keysym{};
    keysym->sym = SdlKeyOfKeysym(symbols[0]);
    auto active = [](const char* name) {
        return xkb_state_mod_name_is_active(state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    // Only Alt, Ctrl and Shift are reported, and always as their left-hand variants.
    keysym->mod =
        static_cast<Uint16>((active(XKB_MOD_NAME_ALT) ? KMOD_LALT : 0) | (active(XKB_MOD_NAME_CTRL) ? KMOD_LCTRL : 0) |
                            (active(XKB_MOD_NAME_SHIFT) ? KMOD_LSHIFT : 0));
    return true;
}

void ForgetWaylandKeymap()
{
    // The inherited objects are not unreferenced: they belong to the parent's copy of memory.
    context = nullptr;
    keymap = nullptr;
    state = nullptr;
}
