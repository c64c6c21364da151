// --layer-shell: the saver on a Wayland desktop whose compositor offers the
// layer shell (sway, Hyprland, river, labwc, Wayfire, KDE Plasma). Every
// output gets its own copy of the scene, as a host gives one per monitor: one
// process per output, forked from a small supervisor that follows the outputs
// as they come and go. A copy covers its output with a layer surface on the
// overlay layer and takes input as /s does; when one ends (a key, the wheel)
// or the supervisor gets SIGTERM, SIGINT or SIGHUP, all of them end. Nothing
// holds off the compositor's idle timer. Failures go to stderr.
#pragma once

#include "platform/win32/windows.h"
#include "shell/host_request.h"

// The process's exit code: 0 after a close, 1 after a failure.
int RunLayerShellMode(const HostRequest& request, HINSTANCE instance);
