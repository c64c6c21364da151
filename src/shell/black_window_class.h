// The class of a window that shows black until drawn and has no cursor of its
// own, so that whatever is beneath (a host's cursor, or none) shows: the
// saver's window in a host or on a layer surface, and the blank monitors.
#pragma once

#include "platform/win32/windows.h"

// 0 when refused (a class of that name exists).
ATOM RegisterBlackWindowClass(LPCSTR name, WNDPROC procedure, HINSTANCE instance, UINT style);
