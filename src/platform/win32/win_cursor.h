// The mouse pointer.
//
// Implements: GetCursorPos/SetCursorPos (the real pointer, screen coordinates),
// ScreenToClient/ClientToScreen, ShowCursor (a display count: the pointer is
// hidden over our windows while it is negative), SetCursor (null hides the
// pointer over our windows, any other cursor shows the arrow), ClipCursor (the
// pointer is kept inside the rectangle until released with null; done with a
// pointer grab confined to an input-only window covering the rectangle),
// GetClipCursor.
// Does not implement: cursor shapes other than the arrow, cursor resources.
#pragma once

#include "platform/win32/win_types.h"

BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
BOOL ScreenToClient(HWND window, POINT* point);
BOOL ClientToScreen(HWND window, POINT* point);
int ShowCursor(BOOL show);
// Returns the previous cursor.
HCURSOR SetCursor(HCURSOR cursor);
// A null rectangle releases the pointer. FALSE when the display refuses the grab.
BOOL ClipCursor(const RECT* rect);
BOOL GetClipCursor(RECT* rect);
