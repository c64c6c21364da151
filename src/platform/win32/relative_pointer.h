// The pointer's motion read as relative motion (SDL's relative mouse mode),
// instead of moving the pointer back to a point and reading where it went:
// a warp does not take on every server (a rootless Xwayland). While relative
// mode is on, the pointer is hidden over the window and held inside it.
#pragma once

#include "platform/win32/win_types.h"

// Turns SDL's relative mode on for the window. FALSE while it cannot yet: the
// window is not SDL's, or another client holds the pointer (SDL would stop
// the program for seconds waiting for it); the caller tries again later.
BOOL StartRelativePointer(HWND window);
// The motion since the last reading, in pixels: all of it while relative mode
// is on, the motion over our windows while it is off.
void ReadRelativePointer(int* dx, int* dy);
// Turns relative mode off. SDL's ungrab also drops the cursor clip's grab: for
// the close, or after the clip was released.
void StopRelativePointer();
