// A Wayland layer surface's drawable, through EGL and wayland-egl.
#pragma once

#include "platform/d3d9/gl_surface.h"

// Null when the window is no layer surface or EGL has no display for it.
std::unique_ptr<GlSurface> EglLayerSurfaceOf(HWND window);
