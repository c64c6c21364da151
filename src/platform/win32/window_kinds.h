// What the window calls (win_window.cpp) share with the files that make and
// serve each kind of window: top-level SDL windows, SDL windows embedded in a
// foreign window (a screensaver host's), and X child windows. The fourth
// kind, a Wayland layer surface, has its own header (layer_window.h).
#pragma once

#include <SDL2/SDL.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <string>

#include "platform/win32/window_registry.h"

// An HWND is the X window id (win_window.h).
inline HWND ToHandle(unsigned long xWindow)
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(xWindow));
}
inline Window ToXWindow(HWND window)
{
    return static_cast<Window>(reinterpret_cast<uintptr_t>(window));
}

// window_classes.cpp: a class's background, when it is a stock brush.
struct StockBrush {
    COLORREF colour;
    bool hollow;
};
const StockBrush* AsStockBrush(HBRUSH brush);

// Each kind's creation adds the window's record; CreateWindowExA fills in the rest.
HWND CreateTopLevelWindow(const WindowClassRecord& windowClass, LPCSTR title, DWORD style, DWORD exStyle, int x, int y,
                          int width, int height);
HWND CreateEmbeddedWindow(HWND parent);
HWND CreateChildWindow(const WindowClassRecord& windowClass, HWND parent, int x, int y, int width, int height);

// top_level_window.cpp: the SDL OpenGL windows, top-level and embedded.
void SetGlAttributes();
SDL_Window* CreateSdlGlWindow(const char* title, int x, int y, int width, int height, Uint32 flags, Display** display,
                              Window* xWindow);
void ApplyStyle(WindowRecord& record, DWORD style);
void UpdateScreenSaverInhibit();

// window_lookup.cpp: names the window's class for FindWindowA in any process.
void MarkWithClass(Window xWindow, const std::string& className);

// win_window.cpp: the client size and its report to the procedure.
void ClientSize(const WindowRecord& record, int* width, int* height);
void ReportSize(WindowRecord& record, WPARAM kind);
WPARAM SizeKind(SizeState state);
