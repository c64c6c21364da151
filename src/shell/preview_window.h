// Preview mode: a child window filling the host's preview area, painted with
// the preview bitmap stretched over it.
#pragma once

#include "platform/win32/windows.h"

extern int previewWidth;
extern int previewHeight;

// False when the window could not be registered or created (for example when
// the parent is not a window); the caller then has no loop to run.
bool OpenPreviewWindow(HINSTANCE instance, int show);

LRESULT CALLBACK PreviewWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
