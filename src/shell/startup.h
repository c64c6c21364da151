// The start of every mode: the single-instance rule, the command line and
// the dispatch to configure, preview, run or change password.
#pragma once

#include "framework/app_shell.h"

// 0 when run mode is ready for the main loop; negative otherwise (-1 for the
// modes that end here, the failure code when run mode could not start).
HRESULT Startup(AppShell& app, HINSTANCE instance);
