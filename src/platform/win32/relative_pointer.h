// The pointer's motion read as relative motion (SDL's relative mouse mode),
// instead of moving the pointer back to a point and reading where it went:
// a warp does not take on every server (a rootless Xwayland). While it is on,
// the pointer is hidden over the window and held inside it, as in full screen.
#pragma once

#include "platform/win32/win_types.h"

// Turns relative motion on for the window. FALSE while it cannot yet: the
// window is not SDL's, or another client holds the pointer (SDL would stop
// the program for seconds waiting for it); the caller tries again later.
BOOL StartRelativePointer(HWND window);
// The motion since the last reading or the start, in pixels; none while off.
void ReadRelativePointer(int* dx, int* dy);
// Turns it off and takes the cursor clip's grab again where one is held.
void StopRelativePointer();
