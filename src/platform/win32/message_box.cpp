#include <SDL2/SDL.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "platform/win32/close_signals.h"
#include "platform/win32/cursor_state.h"
#include "platform/win32/dialog_window.h"
#include "platform/win32/sdl_video.h"
#include "platform/win32/win_message_box.h"
#include "platform/win32/x11_display.h"

namespace {

MessageBoxObserver observer;

// SDL shows its box from a forked child, which opens a connection of its own
// but inherits ours. Holding them, it would keep our windows on the display
// after we die (and with them the single-instance marker); so the child closes
// them, and dies with us.
struct BoxChildRules {
    bool armed = false;
    pid_t parent = 0;
    int connections[2] = {-1, -1};
};
BoxChildRules boxChild;

void ApplyBoxChildRules()
{
    if (!boxChild.armed)
        return;
    for (int connection : boxChild.connections)
        if (connection >= 0)
            close(connection);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != boxChild.parent)
        _exit(1);
}

class BoxChildRulesArmed {
public:
    BoxChildRulesArmed()
    {
        [[maybe_unused]] static const int registered = pthread_atfork(nullptr, nullptr, ApplyBoxChildRules);
        boxChild.parent = getpid();
        Display* connections[2] = {SdlXDisplay(), OwnXDisplay()};
        for (int i = 0; i < 2; ++i)
            boxChild.connections[i] = connections[i] != nullptr ? ConnectionNumber(connections[i]) : -1;
        boxChild.armed = true;
    }
    ~BoxChildRulesArmed() { boxChild.armed = false; }
    BoxChildRulesArmed(const BoxChildRulesArmed&) = delete;
    BoxChildRulesArmed& operator=(const BoxChildRulesArmed&) = delete;
};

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
        InputLentToDialog usableBox;
        DialogWindowFixer findableFocusedBox(shown.caption);
        BoxChildRulesArmed childRules;
        // The child showing the box dies with us.
        CloseSignalsEndAtOnce signalsEndTheBox;
        if (SDL_ShowMessageBox(&box, &pressed) == 0)
            return IDOK;
    }
    std::fprintf(stderr, "%s: %s\n", shown.caption.c_str(), shown.text.c_str());
    return IDOK;
}
