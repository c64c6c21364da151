/*
 * Holds the process's one Wayland connection in file-scope state. OpenWaylandDisplay connects and
 * uses the registry listener to bind the compositor, the layer shell, the first seat and every
 * output. It then checks that the first two arrived. Outputs are kept by their global name as they
 * are announced and removed, so WaylandOutputs reflects only what has been dispatched so far.
 * DispatchWaylandEvents and SyncWaylandDisplay keep events flowing. AbandonWaylandDisplay and the
 * failure paths reset all of this through Forget, which also drops the seat's input.
 */
#include "platform/win32/wayland_display.h"

#include "platform/win32/wayland_globals.h"

#include <wayland-client.h>
#include "platform/win32/layer_shell_protocol.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Null means no connection; every public call below checks this first.
wl_display* display = nullptr;
wl_registry* registry = nullptr;
WaylandGlobals globals;

void OnCapabilities(void*, wl_seat*, uint32_t capabilities)
{
    OnSeatCapabilities(capabilities);
}

void OnSeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener seatListener{OnCapabilities, OnSeatName};

// Each bind asks for the lower of the offered version and the one this code speaks. A compositor
// offering wl_compositor version 6 is bound at 4, and one offering version 2 is bound at 2.
void OnGlobal(void*, wl_registry* source, uint32_t name, const char* interface, uint32_t version)
{
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        globals.compositor = static_cast<wl_compositor*>(
            wl_registry_bind(source, name, &wl_compositor_interface, std::min(version, 4u)));
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
        globals.layerShell = static_cast<zwlr_layer_shell_v1*>(
            wl_registry_bind(source, name, &zwlr_layer_shell_v1_interface, std::min(version, 3u)));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals.seat == nullptr) {
        // One seat: the one whose keyboard and pointer the user has.
        globals.seat = static_cast<wl_seat*>(wl_registry_bind(source, name, &wl_seat_interface, std::min(version, 5u)));
        // The seat's capabilities only arrive after the bind, which is why opening the display
        // needs a second round trip. A later seat fails the null test and is never bound.
        wl_seat_add_listener(globals.seat, &seatListener, nullptr);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        // Outputs are bound at version 1 and stored with their registry name, which is the key
        // OnGlobalRemove looks for.
        auto* output = static_cast<wl_output*>(wl_registry_bind(source, name, &wl_output_interface, 1));
        globals.outputs.push_back({name, output});
    }
}

// Only outputs are handled here: the removal of any other global, or of a name not in the list,
// changes nothing.
void OnGlobalRemove(void*, wl_registry*, uint32_t name)
{
    auto gone = std::find_if(globals.outputs.begin(), globals.outputs.end(),
                             [name](const WaylandOutput& output) { return output.name == name; });
    if (gone == globals.outputs.end())
        return;
    wl_output_destroy(gone->output);
    globals.outputs.erase(gone);
}

const wl_registry_listener registryListener{OnGlobal, OnGlobalRemove};

// Resets the state without destroying proxies or disconnecting. Callers disconnect first, or close
// the descriptor in a forked copy.
void Forget()
{
    ForgetSeatInput();
    globals = WaylandGlobals{};
    registry = nullptr;
    display = nullptr;
}

}  // namespace

WaylandGlobals& CurrentWaylandGlobals()
{
    return globals;
}

bool OpenWaylandDisplay(std::string* why)
{
    // Opening an already open connection returns true and leaves `why` untouched.
    if (display != nullptr)
        return true;
    // Checked before connecting so that the reason names the missing variable rather than
    // reporting a failed connection.
    if (std::getenv("WAYLAND_DISPLAY") == nullptr) {
        *why = "--layer-shell draws on a Wayland desktop, and WAYLAND_DISPLAY is not set";
        return false;
    }
    display = wl_display_connect(nullptr);
    if (display == nullptr) {
        *why = std::string("cannot connect to the Wayland display ") + std::getenv("WAYLAND_DISPLAY");
        return false;
    }
    registry = wl_display_get_registry(display);
    // The listener is registered before the round trips, so every announcement goes through
    // OnGlobal.
    wl_registry_add_listener(registry, &registryListener, nullptr);
    // The globals, then what binding them (the seat) brings.
    if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0) {
        *why = "the Wayland display closed the connection";
        // Disconnect before Forget, which nulls `display`.
        wl_display_disconnect(display);
        Forget();
        return false;
    }
    // A seat and outputs are not required; only the compositor and the layer shell are.
    if (globals.layerShell == nullptr || globals.compositor == nullptr) {
        *why =
            "this Wayland compositor offers no layer shell (zwlr_layer_shell_v1), which --layer-shell needs: "
            "it runs on sway, Hyprland, river, labwc, Wayfire and KDE Plasma, not on GNOME";
        wl_display_disconnect(display);
        Forget();
        return false;
    }
    return true;
}

void AbandonWaylandDisplay()
{
    if (display == nullptr)
        return;
    // Closes only this process's descriptor; the proxies go with the process's memory.
    close(wl_display_get_fd(display));
    Forget();
}

wl_display* WaylandDisplay()
{
    return display;
}

std::vector<uint32_t> WaylandOutputs()
{
    std::vector<uint32_t> names;
    // Names come back in announcement order, minus any outputs removed since.
    for (const WaylandOutput& output : globals.outputs)
        names.push_back(output.name);
    return names;
}

bool DispatchWaylandEvents()
{
    if (display == nullptr)
        return false;
    // wl_display_prepare_read fails while events are already queued, so those events are
    // dispatched until it succeeds. Exactly one of read_events or cancel_read must then follow.
    while (wl_display_prepare_read(display) != 0)
        wl_display_dispatch_pending(display);
    // Sends the requests that the handlers just queued.
    wl_display_flush(display);
    pollfd source{wl_display_get_fd(display), POLLIN, 0};
    // A zero timeout means poll only reports data that is already waiting.
    if (poll(&source, 1, 0) > 0)
        wl_display_read_events(display);
    else
        wl_display_cancel_read(display);
    // A negative result signals a broken connection.
    return wl_display_dispatch_pending(display) >= 0;
}

bool SyncWaylandDisplay()
{
    // This call blocks until the compositor answers.
    return display != nullptr && wl_display_roundtrip(display) >= 0;
}

int WaylandDescriptor()
{
    return display != nullptr ? wl_display_get_fd(display) : -1;
}
