// The Win32 calls the program makes, over SDL2, Xlib, iconv and the monotonic
// clock. Each header below lists what it implements and what it does not.
#pragma once

#include "platform/win32/win_types.h"
#include "platform/win32/win_message.h"
#include "platform/win32/win_window.h"
#include "platform/win32/win_keys.h"
#include "platform/win32/win_cursor.h"
#include "platform/win32/win_menu.h"
#include "platform/win32/win_message_box.h"
#include "platform/win32/win_system.h"
#include "platform/win32/win_resources.h"
