// Kept apart: the window layer's header brings Xlib, whose macros (None,
// Status) clash with names used elsewhere in this layer.
#include "platform/d3d9/d3d9_display.h"

#include "platform/win32/sdl_video.h"

bool OpenDisplay()
{
    return EnsureSdlVideo();
}
