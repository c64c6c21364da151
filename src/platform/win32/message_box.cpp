#include <SDL2/SDL.h>

#include <cstdio>

#include "platform/win32/dialog_title.h"
#include "platform/win32/win_message_box.h"
#include "platform/win32/x11_display.h"

namespace {

MessageBoxObserver observer;

Uint32 SdlIconFlag(UINT type)
{
    switch (type & 0xF0) {
    case MB_ICONERROR:
        return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING:
        return SDL_MESSAGEBOX_WARNING;
    default:
        return SDL_MESSAGEBOX_INFORMATION;
    }
}

}  // namespace

void SetMessageBoxObserver(MessageBoxObserver newObserver)
{
    observer = std::move(newObserver);
}

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type)
{
    // Only the OK button exists here.
    if ((type & 0x0F) != MB_OK)
        return 0;
    MessageBoxShown shown{AnsiToUtf8(text, CP_ACP), AnsiToUtf8(caption != nullptr ? caption : "Error", CP_ACP), type};
    if (observer && observer(shown))
        return IDOK;
    if (OwnXDisplay() != nullptr) {
        SDL_MessageBoxButtonData ok{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                                    IDOK, "OK"};
        SDL_MessageBoxData box{SdlIconFlag(type), nullptr, shown.caption.c_str(), shown.text.c_str(), 1, &ok, nullptr};
        int pressed = 0;
        DialogTitleFixer findableTitle(shown.caption);
        if (SDL_ShowMessageBox(&box, &pressed) == 0)
            return IDOK;
    }
    std::fprintf(stderr, "%s: %s\n", shown.caption.c_str(), shown.text.c_str());
    return IDOK;
}
