// What the display reports about our windows, turned into window messages.
// Called by the event pump; implemented next to the window calls.
#pragma once

#include <chrono>

#include "platform/win32/window_registry.h"

void ApplySizeState(HWND window, SizeState state);
// A size change seen on the display; a burst not asked for by the program is
// a resize by the user and is framed by WM_ENTERSIZEMOVE/WM_EXITSIZEMOVE.
void HandleDisplayResize(HWND window, int clientWidth, int clientHeight);
// Sends WM_EXITSIZEMOVE for resizes that have gone quiet.
void EndQuietSizeMoves();
// When the next resize goes quiet; max() when none is under way.
std::chrono::steady_clock::time_point NextSizeMoveDeadline();
// The native window vanished (a child whose foreign parent was destroyed).
void HandleNativeWindowGone(HWND window);
// A foreign window holding embedded windows of ours changed size, or went away
// (its embedded windows are then asked to close).
void FollowHostSize(unsigned long hostWindow, int width, int height);
void HandleHostGone(unsigned long hostWindow);
// Another window was put at the bottom of the root window's children: our
// windows in the root go back under it, where the root's own picture would be.
void StayUnderLowered(unsigned long lowered);
