/*
 * Finds the SDL window, X window id or X connection behind an HWND. Windows made here are found in
 * the window registry; other handles are looked up as X window ids.
 */
#include "platform/win32/native_window.h"

#include "platform/win32/sdl_video.h"
#include "platform/win32/window_registry.h"
#include "platform/win32/x11_display.h"

SDL_Window* SdlWindowOf(HWND window)
{
    WindowRecord* record = FindWindowRecord(window);
    return record == nullptr ? nullptr : record->sdlWindow;
}

unsigned long X11WindowOf(HWND window)
{
    if (window == nullptr)
        return 0;
    auto id = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window));
    if (FindWindowRecord(window) != nullptr)
        return id;
    // An unregistered handle counts only if the X server knows a window with that id.
    return XWindowExists(OwnXDisplay(), id) ? id : 0;
}

_XDisplay* X11DisplayOf(HWND window)
{
    WindowRecord* record = FindWindowRecord(window);
    // A top-level window with an SDL window lives on SDL's connection; everything else lives on
    // this layer's own.
    if (record != nullptr && record->sdlWindow != nullptr)
        return SdlXDisplay();
    return X11WindowOf(window) != 0 ? OwnXDisplay() : nullptr;
}
