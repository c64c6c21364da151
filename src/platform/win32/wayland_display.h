// The Wayland connection of the layer-shell saver. One process watches the
// outputs through it; each copy drawing one output opens its own and covers
// that output with a layer surface (layer_window.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct wl_display;

// Connects to the compositor WAYLAND_DISPLAY names and checks that it offers
// the layer shell; on failure, false and the reason in `why`.
bool OpenWaylandDisplay(std::string* why);
// Drops a connection inherited over fork without a word to the compositor,
// whose other end still belongs to the parent.
void AbandonWaylandDisplay();
// Null while none is open.
wl_display* WaylandDisplay();
// The outputs' global names, as announced so far.
std::vector<uint32_t> WaylandOutputs();
// Sends what is queued and dispatches what has arrived, without waiting;
// false once the connection is lost.
bool DispatchWaylandEvents();
// A round trip: everything the compositor had to say by now has been dispatched.
bool SyncWaylandDisplay();
// The connection's descriptor to wait on; -1 while none is open.
int WaylandDescriptor();
