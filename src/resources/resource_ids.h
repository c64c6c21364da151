// Identifiers of the program's resources and of the commands its menu and
// accelerators send.
#pragma once

#include "platform/win32/win_types.h"

constexpr WORD IDI_MAIN_ICON = 101;
constexpr WORD IDR_MAIN_ACCEL = 113;
constexpr WORD IDR_MENU = 141;
constexpr const char* IDB_SMALLWND = "IDB_SMALLWND";

constexpr WORD IDM_CHANGEDEVICE = 40002;
constexpr WORD IDM_TOGGLEFULLSCREEN = 40003;
constexpr WORD IDM_EXIT = 40006;
constexpr WORD IDM_CHANGEINPUT = 40011;
