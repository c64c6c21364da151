// What a device draws on: a window's OpenGL drawable, made current with a
// context and swapped. An SDL window is one; a Wayland layer surface, drawn
// through EGL, is the other. The backend sees only this.
#pragma once

#include <memory>

#include "platform/win32/win_types.h"

class GlSurface {
public:
    virtual ~GlSurface() = default;
    // A new OpenGL 3.3 core context for the surface; null when none can be made.
    virtual void* CreateContext() = 0;
    virtual void DeleteContext(void* context) = 0;
    virtual void MakeCurrent(void* context) = 0;
    // False when the driver does not honour the interval (the caller paces itself).
    virtual bool SetSwapInterval(int interval) = 0;
    virtual void DrawableSize(int* width, int* height) = 0;
    virtual void Swap() = 0;
};

// The surface of a window made by CreateWindowEx; null for another handle.
std::unique_ptr<GlSurface> GlSurfaceOf(HWND window);
