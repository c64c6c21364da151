// The thread's message queue, as the event pump and the window calls see it.
#pragma once

#include "platform/win32/windows.h"

// Queues a message made from a display event (keys, buttons, motion, wheel).
// Successive WM_MOUSEMOVE for the same window are merged into the newest.
void QueueInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, POINT screenPoint);
// A destroyed window's messages are dropped.
void DropQueuedMessages(HWND window);
