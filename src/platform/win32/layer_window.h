// Top-level windows on a Wayland desktop: a layer surface on the overlay layer
// covering one output, made by CreateWindowEx once the Wayland display is open
// (wayland_display.h). Keys, buttons, the wheel and pointer motion arrive as
// the messages an SDL window's would; the pointer itself is read as relative
// motion: GetCursorPos gives the sum of the motions since the last SetCursorPos,
// which cannot move the real pointer on Wayland.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/win32/window_registry.h"

// The output top-level windows made from now on cover.
void CoverWaylandOutput(uint32_t outputName);
// False once the compositor has left the window's last picture unshown for
// longer than the limit: then the window counts as minimised (its output is
// off or covered) until a picture is shown again. Never waits, so frames go
// at their own pace while the compositor shows what it can.
bool LayerFrameShownWithin(HWND window, std::chrono::milliseconds limit);

// For the window layer itself.
HWND CreateLayerWindow();
void DestroyLayerSurface(LayerSurface* layer);
void PumpLayerEvents();
bool LayerPointer(POINT* point);
bool MoveLayerPointer(int x, int y);
