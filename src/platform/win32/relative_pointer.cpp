#include "platform/win32/relative_pointer.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>

#include "platform/win32/cursor_state.h"
#include "platform/win32/sdl_video.h"
#include "platform/win32/window_registry.h"
#include "platform/win32/x11_display.h"

BOOL StartRelativePointer(HWND window)
{
    if (SDL_GetRelativeMouseMode())
        return TRUE;
    WindowRecord* record = FindWindowRecord(window);
    Display* display = SdlXDisplay();
    if (record == nullptr || record->sdlWindow == nullptr || display == nullptr)
        return FALSE;
    // SDL grabs the pointer for its relative mode and, when another client
    // holds it, retries for five seconds before giving up for good. A grab on
    // SDL's own connection tells at once whether SDL's will be granted (a
    // client may always grab again what it holds).
    {
        XErrorTrap trap(display);
        Window xWindow = static_cast<Window>(reinterpret_cast<uintptr_t>(window));
        if (XGrabPointer(display, xWindow, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) !=
                GrabSuccess ||
            trap.Failed())
            return FALSE;
    }
    bool started = SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
    // SDL grabs only for a window with the focus; otherwise the trial grab
    // goes. Either way the clip's own confinement comes back.
    if (SDL_GetKeyboardFocus() != record->sdlWindow)
        XUngrabPointer(display, CurrentTime);
    ReassertCursorClip();
    if (!started)
        return FALSE;
    int ignored = 0;
    SDL_GetRelativeMouseState(&ignored, &ignored);  // motion from before the start
    return TRUE;
}

void ReadRelativePointer(int* dx, int* dy)
{
    *dx = 0;
    *dy = 0;
    if (SdlVideoStarted())
        SDL_GetRelativeMouseState(dx, dy);
}

void StopRelativePointer()
{
    if (!SdlVideoStarted() || !SDL_GetRelativeMouseMode())
        return;
    SDL_SetRelativeMouseMode(SDL_FALSE);
}
