// SDL's video subsystem, started on first need, and its X connection.
#pragma once

#include <X11/Xlib.h>

// Starts SDL video on the X11 driver; false without a display.
bool EnsureSdlVideo();
bool SdlVideoStarted();
// SDL's X connection, known once a top-level window exists; null before.
Display* SdlXDisplay();
void RememberSdlXDisplay(Display* display);
