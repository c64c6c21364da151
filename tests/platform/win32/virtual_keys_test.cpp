// Key symbols, as an X server or a Wayland keyboard's keymap gives them, reach
// the same SDL key codes, and through them the same virtual keys, as SDL's own.
#include "platform/win32/virtual_keys.h"
#include "platform/win32/win_keys.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

struct KeysymCase {
    uint32_t keysym;
    SDL_Keycode key;
    WORD virtualKey;
};

TEST(VirtualKeys, KeySymbolsGiveTheKeyCodesOfSdlAndTheirVirtualKeys)
{
    const KeysymCase cases[] = {
        {XKB_KEY_q, SDLK_q, 'Q'},
        {XKB_KEY_Q, SDLK_q, 'Q'},  // a capital stands for its key
        {XKB_KEY_7, SDLK_7, '7'},
        {XKB_KEY_space, SDLK_SPACE, VK_SPACE},
        {XKB_KEY_semicolon, SDLK_SEMICOLON, VK_OEM_1},
        {XKB_KEY_Escape, SDLK_ESCAPE, VK_ESCAPE},
        {XKB_KEY_Return, SDLK_RETURN, VK_RETURN},
        {XKB_KEY_KP_Enter, SDLK_KP_ENTER, VK_RETURN},
        {XKB_KEY_ISO_Left_Tab, SDLK_TAB, VK_TAB},  // Shift+Tab on XKB layouts
        {XKB_KEY_F1, SDLK_F1, VK_F1},
        {XKB_KEY_F12, SDLK_F12, VK_F12},
        {XKB_KEY_KP_7, SDLK_KP_7, VK_NUMPAD7},
        {XKB_KEY_Next, SDLK_PAGEDOWN, VK_NEXT},
        {XKB_KEY_Super_L, SDLK_LGUI, VK_LWIN},
        {XKB_KEY_Alt_L, SDLK_LALT, VK_MENU},
        {XKB_KEY_Meta_L, SDLK_LALT, VK_MENU},
        {XKB_KEY_ISO_Level3_Shift, SDLK_RALT, VK_MENU},  // AltGr
        {XKB_KEY_Control_R, SDLK_RCTRL, VK_CONTROL},
        {XKB_KEY_Cyrillic_a, SDLK_UNKNOWN, VK_UNASSIGNED},
    };
    for (const KeysymCase& each : cases) {
        SCOPED_TRACE(each.keysym);
        SDL_Keysym key{};
        key.sym = SdlKeyOfKeysym(each.keysym);
        EXPECT_EQ(key.sym, each.key);
        EXPECT_EQ(VirtualKeyOf(key), each.virtualKey);
    }
}

}  // namespace
