// The compositor's globals that the layer windows and their input use.
#pragma once

#include <cstdint>
#include <vector>

struct wl_compositor;
struct wl_output;
struct wl_seat;
struct zwlr_layer_shell_v1;

struct WaylandOutput {
    uint32_t name = 0;
    wl_output* output = nullptr;
};

struct WaylandGlobals {
    wl_compositor* compositor = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    wl_seat* seat = nullptr;
    std::vector<WaylandOutput> outputs;
};

WaylandGlobals& CurrentWaylandGlobals();
// Called when the seat's capabilities are known or change.
void OnSeatCapabilities(uint32_t capabilities);
// The keyboard and pointer of a connection that is dropped.
void ForgetSeatInput();
