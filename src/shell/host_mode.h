// Host mode: the whole scene drawn into a screensaver host's window
// (xscreensaver, xsecurelock, or the root window), with the same application
// and main loop as run mode. It grabs nothing, never moves or hides the
// pointer, takes no focus and reads no input: the host owns all of that and
// ends the saver with a signal. Failures go to stderr, never to a dialog.
#pragma once

#include "platform/win32/windows.h"
#include "shell/host_request.h"

// The process's exit code: 0 after a close, 1 after a failure. A close asked
// for by a signal ends the process by that signal once everything is cleaned
// up, and so does not return.
int RunHostMode(const HostRequest& request, HINSTANCE instance);
