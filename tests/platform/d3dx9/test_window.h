// A window for a device to render into.
#pragma once

#include "platform/win32/win_types.h"

HWND CreateTestWindow(int width, int height);
void DestroyTestWindow(HWND window);
