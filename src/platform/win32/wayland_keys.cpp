#include "platform/win32/wayland_keys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

struct KeysymPair {
    uint32_t keysym;
    SDL_Keycode sdl;
};

constexpr KeysymPair keysymTable[] = {
    {XKB_KEY_BackSpace, SDLK_BACKSPACE},
    {XKB_KEY_Tab, SDLK_TAB},
    {XKB_KEY_ISO_Left_Tab, SDLK_TAB},
    {XKB_KEY_Return, SDLK_RETURN},
    {XKB_KEY_KP_Enter, SDLK_KP_ENTER},
    {XKB_KEY_Escape, SDLK_ESCAPE},
    {XKB_KEY_Pause, SDLK_PAUSE},
    {XKB_KEY_Caps_Lock, SDLK_CAPSLOCK},
    {XKB_KEY_Prior, SDLK_PAGEUP},
    {XKB_KEY_Next, SDLK_PAGEDOWN},
    {XKB_KEY_End, SDLK_END},
    {XKB_KEY_Home, SDLK_HOME},
    {XKB_KEY_Left, SDLK_LEFT},
    {XKB_KEY_Up, SDLK_UP},
    {XKB_KEY_Right, SDLK_RIGHT},
    {XKB_KEY_Down, SDLK_DOWN},
    {XKB_KEY_Print, SDLK_PRINTSCREEN},
    {XKB_KEY_Insert, SDLK_INSERT},
    {XKB_KEY_Delete, SDLK_DELETE},
    {XKB_KEY_Super_L, SDLK_LGUI},
    {XKB_KEY_Super_R, SDLK_RGUI},
    {XKB_KEY_Menu, SDLK_APPLICATION},
    {XKB_KEY_KP_0, SDLK_KP_0},
    {XKB_KEY_KP_1, SDLK_KP_1},
    {XKB_KEY_KP_2, SDLK_KP_2},
    {XKB_KEY_KP_3, SDLK_KP_3},
    {XKB_KEY_KP_4, SDLK_KP_4},
    {XKB_KEY_KP_5, SDLK_KP_5},
    {XKB_KEY_KP_6, SDLK_KP_6},
    {XKB_KEY_KP_7, SDLK_KP_7},
    {XKB_KEY_KP_8, SDLK_KP_8},
    {XKB_KEY_KP_9, SDLK_KP_9},
    {XKB_KEY_KP_Multiply, SDLK_KP_MULTIPLY},
    {XKB_KEY_KP_Add, SDLK_KP_PLUS},
    {XKB_KEY_KP_Subtract, SDLK_KP_MINUS},
    {XKB_KEY_KP_Decimal, SDLK_KP_PERIOD},
    {XKB_KEY_KP_Divide, SDLK_KP_DIVIDE},
    {XKB_KEY_Num_Lock, SDLK_NUMLOCKCLEAR},
    {XKB_KEY_Scroll_Lock, SDLK_SCROLLLOCK},
    {XKB_KEY_Shift_L, SDLK_LSHIFT},
    {XKB_KEY_Shift_R, SDLK_RSHIFT},
    {XKB_KEY_Control_L, SDLK_LCTRL},
    {XKB_KEY_Control_R, SDLK_RCTRL},
    {XKB_KEY_Alt_L, SDLK_LALT},
    {XKB_KEY_Alt_R, SDLK_RALT},
    {XKB_KEY_Meta_L, SDLK_LALT},
    {XKB_KEY_ISO_Level3_Shift, SDLK_RALT},
};

}  // namespace

SDL_Keycode SdlKeyOfKeysym(uint32_t keysym)
{
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F12)
        return static_cast<SDL_Keycode>(SDLK_F1 + (keysym - XKB_KEY_F1));
    // Capitals stand for their key, as SDL's lower-case codes do.
    if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z)
        return static_cast<SDL_Keycode>(SDLK_a + (keysym - XKB_KEY_A));
    // Latin-1 symbols are their own characters, as SDL's key codes are.
    if (keysym >= XKB_KEY_space && keysym <= XKB_KEY_asciitilde)
        return static_cast<SDL_Keycode>(keysym);
    for (const KeysymPair& pair : keysymTable)
        if (pair.keysym == keysym)
            return pair.sdl;
    return SDLK_UNKNOWN;
}
