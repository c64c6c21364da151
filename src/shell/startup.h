// The start of every mode: the single-instance rule, the command line and
// the dispatch to configure, preview, run or change password.
#pragma once

#include "framework/app_shell.h"

// What Startup gives when the mode draws and no X display opens (the reason is
// on stderr): nothing was shown, so the process must not end as a success.
constexpr HRESULT startupNoXDisplay = static_cast<HRESULT>(0x8007048F);  // ERROR_DEVICE_NOT_CONNECTED

// 0 when run mode is ready for the main loop; negative otherwise (-1 for the
// modes that end here, startupNoXDisplay, the failure code when run mode could
// not start).
HRESULT Startup(AppShell& app, HINSTANCE instance);
