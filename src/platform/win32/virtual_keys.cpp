#include "platform/win32/virtual_keys.h"

#include "platform/win32/win_keys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

struct KeyPair {
    SDL_Keycode key;
    WORD virtualKey;
};

struct NamedKey {
    SDL_Keycode key;
    uint32_t keysym;
    WORD virtualKey;
};

struct PlacePair {
    SDL_Scancode key;
    WORD virtualKey;
};

// 0 when the table has no such key.
template <typename Pair, size_t count, typename Key>
WORD CodeOf(const Pair (&table)[count], Key key)
{
    for (const Pair& pair : table)
        if (pair.key == key)
            return pair.virtualKey;
    return 0;
}

// Keys known by what they do, wherever the layout puts them, with the key
// symbol an X server or a Wayland keyboard's keymap gives each (X and XKB
// key symbols are the same numbers).
constexpr NamedKey keyTable[] = {
    {SDLK_BACKSPACE, XKB_KEY_BackSpace, VK_BACK},
    {SDLK_TAB, XKB_KEY_Tab, VK_TAB},
    {SDLK_RETURN, XKB_KEY_Return, VK_RETURN},
    {SDLK_KP_ENTER, XKB_KEY_KP_Enter, VK_RETURN},
    {SDLK_ESCAPE, XKB_KEY_Escape, VK_ESCAPE},
    {SDLK_SPACE, XKB_KEY_space, VK_SPACE},
    {SDLK_PAUSE, XKB_KEY_Pause, VK_PAUSE},
    {SDLK_CAPSLOCK, XKB_KEY_Caps_Lock, VK_CAPITAL},
    {SDLK_PAGEUP, XKB_KEY_Prior, VK_PRIOR},
    {SDLK_PAGEDOWN, XKB_KEY_Next, VK_NEXT},
    {SDLK_END, XKB_KEY_End, VK_END},
    {SDLK_HOME, XKB_KEY_Home, VK_HOME},
    {SDLK_LEFT, XKB_KEY_Left, VK_LEFT},
    {SDLK_UP, XKB_KEY_Up, VK_UP},
    {SDLK_RIGHT, XKB_KEY_Right, VK_RIGHT},
    {SDLK_DOWN, XKB_KEY_Down, VK_DOWN},
    {SDLK_PRINTSCREEN, XKB_KEY_Print, VK_SNAPSHOT},
    {SDLK_INSERT, XKB_KEY_Insert, VK_INSERT},
    {SDLK_DELETE, XKB_KEY_Delete, VK_DELETE},
    {SDLK_LGUI, XKB_KEY_Super_L, VK_LWIN},
    {SDLK_RGUI, XKB_KEY_Super_R, VK_RWIN},
    {SDLK_APPLICATION, XKB_KEY_Menu, VK_APPS},
    {SDLK_KP_0, XKB_KEY_KP_0, VK_NUMPAD0},
    {SDLK_KP_1, XKB_KEY_KP_1, VK_NUMPAD1},
    {SDLK_KP_2, XKB_KEY_KP_2, VK_NUMPAD2},
    {SDLK_KP_3, XKB_KEY_KP_3, VK_NUMPAD3},
    {SDLK_KP_4, XKB_KEY_KP_4, VK_NUMPAD4},
    {SDLK_KP_5, XKB_KEY_KP_5, VK_NUMPAD5},
    {SDLK_KP_6, XKB_KEY_KP_6, VK_NUMPAD6},
    {SDLK_KP_7, XKB_KEY_KP_7, VK_NUMPAD7},
    {SDLK_KP_8, XKB_KEY_KP_8, VK_NUMPAD8},
    {SDLK_KP_9, XKB_KEY_KP_9, VK_NUMPAD9},
    {SDLK_KP_MULTIPLY, XKB_KEY_KP_Multiply, VK_MULTIPLY},
    {SDLK_KP_PLUS, XKB_KEY_KP_Add, VK_ADD},
    {SDLK_KP_MINUS, XKB_KEY_KP_Subtract, VK_SUBTRACT},
    {SDLK_KP_PERIOD, XKB_KEY_KP_Decimal, VK_DECIMAL},
    {SDLK_KP_DIVIDE, XKB_KEY_KP_Divide, VK_DIVIDE},
    {SDLK_F1, XKB_KEY_F1, VK_F1},
    {SDLK_F2, XKB_KEY_F2, VK_F2},
    {SDLK_F3, XKB_KEY_F3, VK_F3},
    {SDLK_F4, XKB_KEY_F4, VK_F4},
    {SDLK_F5, XKB_KEY_F5, VK_F5},
    {SDLK_F6, XKB_KEY_F6, VK_F6},
    {SDLK_F7, XKB_KEY_F7, VK_F7},
    {SDLK_F8, XKB_KEY_F8, VK_F8},
    {SDLK_F9, XKB_KEY_F9, VK_F9},
    {SDLK_F10, XKB_KEY_F10, VK_F10},
    {SDLK_F11, XKB_KEY_F11, VK_F11},
    {SDLK_F12, XKB_KEY_F12, VK_F12},
    {SDLK_NUMLOCKCLEAR, XKB_KEY_Num_Lock, VK_NUMLOCK},
    {SDLK_SCROLLLOCK, XKB_KEY_Scroll_Lock, VK_SCROLL},
    {SDLK_LSHIFT, XKB_KEY_Shift_L, VK_SHIFT},
    {SDLK_RSHIFT, XKB_KEY_Shift_R, VK_SHIFT},
    {SDLK_LCTRL, XKB_KEY_Control_L, VK_CONTROL},
    {SDLK_RCTRL, XKB_KEY_Control_R, VK_CONTROL},
    {SDLK_LALT, XKB_KEY_Alt_L, VK_MENU},
    {SDLK_RALT, XKB_KEY_Alt_R, VK_MENU},
    // Symbols some layouts give these keys instead.
    {SDLK_TAB, XKB_KEY_ISO_Left_Tab, VK_TAB},
    {SDLK_LALT, XKB_KEY_Meta_L, VK_MENU},
    {SDLK_RALT, XKB_KEY_ISO_Level3_Shift, VK_MENU},
    {SDLK_SEMICOLON, XKB_KEY_semicolon, VK_OEM_1},
    {SDLK_EQUALS, XKB_KEY_equal, VK_OEM_PLUS},
    {SDLK_COMMA, XKB_KEY_comma, VK_OEM_COMMA},
    {SDLK_MINUS, XKB_KEY_minus, VK_OEM_MINUS},
    {SDLK_PERIOD, XKB_KEY_period, VK_OEM_PERIOD},
    {SDLK_SLASH, XKB_KEY_slash, VK_OEM_2},
    {SDLK_BACKQUOTE, XKB_KEY_grave, VK_OEM_3},
    {SDLK_LEFTBRACKET, XKB_KEY_bracketleft, VK_OEM_4},
    {SDLK_BACKSLASH, XKB_KEY_backslash, VK_OEM_5},
    {SDLK_RIGHTBRACKET, XKB_KEY_bracketright, VK_OEM_6},
    {SDLK_QUOTE, XKB_KEY_apostrophe, VK_OEM_7},
};

// Letters of the German, Swedish and Spanish layouts beyond a-z, with the
// codes those layouts give them.
constexpr KeyPair latinLetterTable[] = {
    {U'\u00fc', VK_OEM_1},  // u with diaeresis
    {U'\u00f6', VK_OEM_3},  // o with diaeresis
    {U'\u00e4', VK_OEM_7},  // a with diaeresis
    {U'\u00df', VK_OEM_4},  // sharp s
    {U'\u00e5', VK_OEM_6},  // a with ring
    {U'\u00f1', VK_OEM_3},  // n with tilde
};

// Any other key takes the code of the key in its place on a US keyboard, as
// the letters of Cyrillic and Greek layouts do, or the code of what it does
// when it has no character.
constexpr PlacePair placeTable[] = {
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},
    {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
    {SDL_SCANCODE_F13, VK_F13},
    {SDL_SCANCODE_F14, VK_F14},
    {SDL_SCANCODE_F15, VK_F15},
    {SDL_SCANCODE_F16, VK_F16},
    {SDL_SCANCODE_F17, VK_F17},
    {SDL_SCANCODE_F18, VK_F18},
    {SDL_SCANCODE_F19, VK_F19},
    {SDL_SCANCODE_F20, VK_F20},
    {SDL_SCANCODE_F21, VK_F21},
    {SDL_SCANCODE_F22, VK_F22},
    {SDL_SCANCODE_F23, VK_F23},
    {SDL_SCANCODE_F24, VK_F24},
    {SDL_SCANCODE_HELP, VK_HELP},
    {SDL_SCANCODE_SLEEP, VK_SLEEP},
    {SDL_SCANCODE_MUTE, VK_VOLUME_MUTE},
    {SDL_SCANCODE_AUDIOMUTE, VK_VOLUME_MUTE},
    {SDL_SCANCODE_VOLUMEDOWN, VK_VOLUME_DOWN},
    {SDL_SCANCODE_VOLUMEUP, VK_VOLUME_UP},
    {SDL_SCANCODE_AUDIONEXT, VK_MEDIA_NEXT_TRACK},
    {SDL_SCANCODE_AUDIOPREV, VK_MEDIA_PREV_TRACK},
    {SDL_SCANCODE_AUDIOSTOP, VK_MEDIA_STOP},
    {SDL_SCANCODE_AUDIOPLAY, VK_MEDIA_PLAY_PAUSE},
    {SDL_SCANCODE_MAIL, VK_LAUNCH_MAIL},
    {SDL_SCANCODE_MEDIASELECT, VK_LAUNCH_MEDIA_SELECT},
    {SDL_SCANCODE_COMPUTER, VK_LAUNCH_APP1},
    {SDL_SCANCODE_CALCULATOR, VK_LAUNCH_APP2},
    {SDL_SCANCODE_AC_BACK, VK_BROWSER_BACK},
    {SDL_SCANCODE_AC_FORWARD, VK_BROWSER_FORWARD},
    {SDL_SCANCODE_AC_REFRESH, VK_BROWSER_REFRESH},
    {SDL_SCANCODE_AC_STOP, VK_BROWSER_STOP},
    {SDL_SCANCODE_AC_SEARCH, VK_BROWSER_SEARCH},
    {SDL_SCANCODE_AC_BOOKMARKS, VK_BROWSER_FAVORITES},
    {SDL_SCANCODE_AC_HOME, VK_BROWSER_HOME},
    {SDL_SCANCODE_WWW, VK_BROWSER_HOME},
};

}  // namespace

SDL_Keycode SdlKeyOfKeysym(uint32_t keysym)
{
    // Capitals stand for their key, as SDL's lower-case codes do.
    if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z)
        return static_cast<SDL_Keycode>(SDLK_a + (keysym - XKB_KEY_A));
    for (const NamedKey& named : keyTable)
        if (named.keysym == keysym)
            return named.key;
    // Other printable ASCII symbols are their own characters, as SDL's key codes are.
    if (keysym >= XKB_KEY_space && keysym <= XKB_KEY_asciitilde)
        return static_cast<SDL_Keycode>(keysym);
    return SDLK_UNKNOWN;
}

WORD VirtualKeyOf(const SDL_Keysym& key)
{
    // Letters and digits follow the layout, as their virtual-key codes do.
    if (key.sym >= SDLK_a && key.sym <= SDLK_z)
        return static_cast<WORD>('A' + (key.sym - SDLK_a));
    if (key.sym >= SDLK_0 && key.sym <= SDLK_9)
        return static_cast<WORD>('0' + (key.sym - SDLK_0));
    if (WORD code = CodeOf(keyTable, key.sym))
        return code;
    if (WORD code = CodeOf(latinLetterTable, key.sym))
        return code;
    if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z)
        return static_cast<WORD>('A' + (key.scancode - SDL_SCANCODE_A));
    // SDL numbers the digit row from 1 to 9, then 0.
    if (key.scancode >= SDL_SCANCODE_1 && key.scancode <= SDL_SCANCODE_0)
        return static_cast<WORD>(key.scancode == SDL_SCANCODE_0 ? '0' : '1' + (key.scancode - SDL_SCANCODE_1));
    if (WORD code = CodeOf(placeTable, key.scancode))
        return code;
    return VK_UNASSIGNED;
}

bool IsExtendedKey(const SDL_Keysym& key)
{
    switch (key.sym) {
    case SDLK_RCTRL:
    case SDLK_RALT:
    case SDLK_KP_ENTER:
    case SDLK_KP_DIVIDE:
    case SDLK_INSERT:
    case SDLK_DELETE:
    case SDLK_HOME:
    case SDLK_END:
    case SDLK_PAGEUP:
    case SDLK_PAGEDOWN:
    case SDLK_LEFT:
    case SDLK_RIGHT:
    case SDLK_UP:
    case SDLK_DOWN:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_APPLICATION:
        return true;
    default:
        return false;
    }
}
