// The real window behind an HWND, for the other stand-ins: the Direct3D device
// renders into the SDL window, GDI paints into the X window.
#pragma once

#include "platform/win32/win_types.h"

struct SDL_Window;

// The SDL window of a top-level window made by CreateWindowEx (created with
// SDL_WINDOW_OPENGL so that a device can render into it); null for a child
// window inside a foreign window, and for an unknown handle.
SDL_Window* SdlWindowOf(HWND window);

// Takes a top-level window out of full screen and gives it the frame its style
// asks for, which SDL does not apply while the window is full screen.
void LeaveFullScreen(SDL_Window* window);

// The X window id of a window made by CreateWindowEx or of another existing X
// window (an HWND is its X window id); 0 for an unknown handle.
unsigned long X11WindowOf(HWND window);

// An X connection to the display the window lives on: SDL's for a top-level
// window, this layer's own for a child window and for other X windows; null
// without a display.
struct _XDisplay* X11DisplayOf(HWND window);

// A layer surface on a Wayland desktop (layer_window.h): the connection, the
// surface and its size, for drawing into it through EGL.
struct wl_display;
struct wl_surface;
struct LayerSurfaceView {
    wl_display* display = nullptr;
    wl_surface* surface = nullptr;
    int width = 0;
    int height = 0;
};
// False when the window is no layer surface.
bool LayerSurfaceOf(HWND window, LayerSurfaceView* view);
// Called before each picture is committed: asks the compositor to say when it
// has been shown, which paces the next one and tells a hidden surface.
void PrepareLayerCommit(HWND window);
