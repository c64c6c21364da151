/*
 * Makes top-level windows as layer surfaces and turns the compositor's events for them into window
 * messages. CreateLayerWindow builds a surface on the overlay layer of the output chosen by
 * CoverWaylandOutput, records it under a made-up handle, and blocks until the compositor sends its
 * first configure or closes it. OnSeatCapabilities binds the keyboard and pointer, whose listeners
 * share the file-wide SeatInput: an enter event picks the focused window through WindowOfSurface,
 * and later events queue key and mouse messages to that window. PrepareLayerCommit asks for a
 * frame callback before each commit; LayerFrameShownWithin minimises the window when that callback
 * is late, and OnFrameDone restores it.
 */
#include "platform/win32/layer_window.h"

#include "platform/win32/debug_log.h"
#include "platform/win32/display_events.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/native_window.h"
#include "platform/win32/wayland_display.h"
#include "platform/win32/wayland_globals.h"
#include "platform/win32/wayland_keys.h"
#include "platform/win32/window_events.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>
#include "platform/win32/layer_shell_protocol.h"

#include <algorithm>

using Clock = std::chrono::steady_clock;

// One per layer window, reached through the window record's layer field and freed only by
// DestroyLayerSurface; the listeners get it as their data pointer.
struct LayerSurface {
    HWND window = nullptr;
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    // Non-null while a callback is pending, which lets PrepareLayerCommit request at most one at a
    // time.
    wl_callback* frame = nullptr;  // the compositor's word that the last picture was shown
    std::chrono::steady_clock::time_point committedAt;
    // Set by the first configure; CreateLayerWindow waits for this or for closed.
    bool configured = false;
    bool closed = false;
};

namespace {

// Wayland global name of the output new windows cover; when no output has this name,
// CreateLayerWindow returns null.
uint32_t coveredOutput = 0;
// Each layer window takes the next value as its HWND, and values are never reused.
uintptr_t nextHandle = 0x40000000;  // above every X window id

// The seat's devices and focus, shared by every listener; ForgetSeatInput resets all of it at
// once.
struct SeatInput {
    wl_keyboard* keyboard = nullptr;
    wl_pointer* pointer = nullptr;
    HWND keyboardWindow = nullptr;
    HWND pointerWindow = nullptr;
    // Surface-local position from the last enter or motion, used for button and wheel messages,
    // whose events carry no position.
    POINT lastPosition{};
    POINT cursor{};  // the sum of the motions, moved by SetCursorPos
    // MK_ flags of the buttons held now, sent as wParam with every mouse message.
    WPARAM buttons = 0;
};
SeatInput input;

// Linear scan of all records. Records being destroyed are skipped, so events still arriving for a
// surface in teardown find no window and are dropped.
HWND WindowOfSurface(wl_surface* surface)
{
    if (surface == nullptr)
        return nullptr;
    for (HWND window : AllWindowHandles()) {
        WindowRecord* record = FindWindowRecord(window);
        if (record != nullptr && record->layer != nullptr && record->layer->surface == surface && !record->destroying)
            return window;
    }
    return nullptr;
}

// ---- Layer surface ------------------------------------------------------------------

void OnConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height)
{
    // The configure must be acknowledged before the next commit. The size is stored for
    // LayerSurfaceOf; with all four edges anchored and no size requested, the compositor picks it.
    auto* surface = static_cast<LayerSurface*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    surface->configured = true;
    if (WindowRecord* record = FindWindowRecord(surface->window)) {
        record->childWidth = static_cast<int>(width);
        record->childHeight = static_cast<int>(height);
    }
}

// Marks closed so the wait in CreateLayerWindow ends; the window is closed through the message
// queue, not here.
void OnClosed(void* data, zwlr_layer_surface_v1*)
{
    auto* surface = static_cast<LayerSurface*>(data);
    surface->closed = true;
    if (surface->window != nullptr)
        PostMessageA(surface->window, WM_CLOSE, 0, 0);
}

const zwlr_layer_surface_v1_listener layerListener{OnConfigure, OnClosed};

// Frame callbacks fire once, so the object is destroyed and frame cleared, letting
// PrepareLayerCommit request the next. A shown picture means the surface is visible again, so a
// window minimised by LayerFrameShownWithin is restored.
void OnFrameDone(void* data, wl_callback* callback, uint32_t)
{
    auto* surface = static_cast<LayerSurface*>(data);
    LogLine(LogLevel::Debug, "layer frame shown after %.1f ms",
            std::chrono::duration<double, std::milli>(Clock::now() - surface->committedAt).count());
    wl_callback_destroy(callback);
    surface->frame = nullptr;
    WindowRecord* record = FindWindowRecord(surface->window);
    if (record != nullptr && record->sizeState == SizeState::Minimized)
        ApplySizeState(surface->window, SizeState::Restored);
}

const wl_callback_listener frameListener{OnFrameDone};

// ---- Keyboard -----------------------------------------------------------------------

void OnKeymap(void*, wl_keyboard*, uint32_t format, int fd, uint32_t size)
{
    ReadWaylandKeymap(format, fd, size);
}

void OnKeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*)
{
    input.keyboardWindow = WindowOfSurface(surface);
}

void OnKeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*)
{
    input.keyboardWindow = nullptr;
}

void OnKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state)
{
    // The repeat flag is always false, because OnRepeatInfo drops the compositor's repeat
    // settings.
    SDL_Keysym keysym;
    if (input.keyboardWindow != nullptr && WaylandKeysym(key, &keysym))
        QueueKeyMessage(input.keyboardWindow, keysym, state == WL_KEYBOARD_KEY_STATE_PRESSED, false);
}

void OnModifiers(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group)
{
    SetWaylandModifiers(depressed, latched, locked, group);
}

// The listener must fill every event slot, in protocol order, so unused events get empty handlers.
void OnRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener keyboardListener{OnKeymap, OnKeyboardEnter, OnKeyboardLeave,
                                            OnKey,    OnModifiers,     OnRepeatInfo};

// ---- Pointer ------------------------------------------------------------------------

POINT PointOf(wl_fixed_t x, wl_fixed_t y)
{
    // wl_fixed_to_int truncates the 24.8 fixed-point value: 10.75 becomes 10.
    return {wl_fixed_to_int(x), wl_fixed_to_int(y)};
}

void OnPointerEnter(void*, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y)
{
    // Null when the surface is not ours; button and wheel events are then dropped.
    input.pointerWindow = WindowOfSurface(surface);
    input.lastPosition = PointOf(x, y);
    // The saver shows no pointer over its picture.
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
}

void OnPointerLeave(void*, wl_pointer*, uint32_t, wl_surface*)
{
    input.pointerWindow = nullptr;
}

// cursor grows by the difference even without a focused window: lastPosition (100,50) and a motion
// to (103,48) add (3,-2). The message itself carries the surface-local position.
void OnMotion(void*, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y)
{
    POINT position = PointOf(x, y);
    input.cursor.x += position.x - input.lastPosition.x;
    input.cursor.y += position.y - input.lastPosition.y;
    input.lastPosition = position;
    if (input.pointerWindow != nullptr)
        QueueInputMessage(input.pointerWindow, WM_MOUSEMOVE, input.buttons, MAKELPARAM(position.x, position.y),
                          position);
}

// Only left, right and middle buttons count; any other button leaves buttons unchanged and sends
// nothing.
void OnButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state)
{
    if (input.pointerWindow == nullptr)
        return;
    const bool down = state == WL_POINTER_BUTTON_STATE_PRESSED;
    UINT message = 0;
    WPARAM flag = 0;
    switch (button) {
    case BTN_LEFT:
        message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        flag = MK_LBUTTON;
        break;
    case BTN_RIGHT:
        message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        flag = MK_RBUTTON;
        break;
    case BTN_MIDDLE:
        message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        flag = MK_MBUTTON;
        break;
    default:
        return;
    }
    // Updated before queuing, so a left press reports MK_LBUTTON in wParam and its release no
    // longer does.
    input.buttons = down ? (input.buttons | flag) : (input.buttons & ~flag);
    const POINT at = input.lastPosition;
    QueueInputMessage(input.pointerWindow, message, input.buttons, MAKELPARAM(at.x, at.y), at);
}

void OnAxis(void*, wl_pointer*, uint32_t, uint32_t axis, wl_fixed_t value)
{
    // Only vertical scrolling counts, and every event is one notch of 120 whatever its size: a
    // value of 10.0 gives a wheel delta of -120.
    if (input.pointerWindow == nullptr || axis != WL_POINTER_AXIS_VERTICAL_SCROLL || value == 0)
        return;
    // Wayland counts down the page as positive, Windows away from the user.
    const int notches = value > 0 ? -1 : 1;
    const POINT at = input.lastPosition;
    QueueInputMessage(input.pointerWindow, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(input.buttons), notches * 120),
                      MAKELPARAM(at.x, at.y), at);
}

// Empty handlers fill the listener's slots for events this layer ignores.
void OnPointerFrame(void*, wl_pointer*) {}
void OnAxisSource(void*, wl_pointer*, uint32_t) {}
void OnAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void OnAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void OnAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

const wl_pointer_listener pointerListener{OnPointerEnter, OnPointerLeave, OnMotion,   OnButton,       OnAxis,
                                          OnPointerFrame, OnAxisSource,   OnAxisStop, OnAxisDiscrete, OnAxisValue120};

}  // namespace

// Each device is bound once; a repeated capabilities event with the same bits adds no second
// listener.
void OnSeatCapabilities(uint32_t capabilities)
{
    wl_seat* seat = CurrentWaylandGlobals().seat;
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && input.keyboard == nullptr) {
        input.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(input.keyboard, &keyboardListener, nullptr);
    }
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && input.pointer == nullptr) {
        input.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(input.pointer, &pointerListener, nullptr);
    }
}

// With both devices null again, the next capabilities event binds fresh ones.
void ForgetSeatInput()
{
    input = SeatInput{};
    ForgetWaylandKeymap();
}

// Affects only windows created later; existing ones keep their output.
void CoverWaylandOutput(uint32_t outputName)
{
    coveredOutput = outputName;
}

// Returns null when the covered output is unknown, or when the surface is closed or the display
// sync fails before the first configure.
HWND CreateLayerWindow()
{
    WaylandGlobals& globals = CurrentWaylandGlobals();
    auto output = std::find_if(globals.outputs.begin(), globals.outputs.end(),
                               [](const WaylandOutput& each) { return each.name == coveredOutput; });
    if (output == globals.outputs.end())
        return nullptr;
    auto* surface = new LayerSurface();
    surface->surface = wl_compositor_create_surface(globals.compositor);
    surface->layer = zwlr_layer_shell_v1_get_layer_surface(globals.layerShell, surface->surface, output->output,
                                                           ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "quib");
    zwlr_layer_surface_v1_set_anchor(surface->layer,
                                     ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                         ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // An exclusive zone of -1 keeps the surface from being moved aside by panels, so it spans the
    // whole output; keyboard interactivity is requested so keys reach it.
    zwlr_layer_surface_v1_set_exclusive_zone(surface->layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(surface->layer, 1);
    zwlr_layer_surface_v1_add_listener(surface->layer, &layerListener, surface);
    // This first commit, with no buffer attached, is what makes the compositor send the first
    // configure.
    wl_surface_commit(surface->surface);

    const HWND handle = reinterpret_cast<HWND>(nextHandle++);
    // Recorded before the wait, so OnConfigure finds the record and stores the size into it.
    WindowRecord& record = AddWindowRecord(handle);
    record.layer = surface;
    surface->window = handle;
    // Each sync round-trip dispatches the events it receives, OnConfigure among them.
    while (!surface->configured && !surface->closed && SyncWaylandDisplay()) {
    }
    if (!surface->configured) {
        RemoveWindowRecord(handle);
        DestroyLayerSurface(surface);
        return nullptr;
    }
    return handle;
}

// The pending frame callback goes first so OnFrameDone cannot run on the freed struct. The role
// object goes before its wl_surface, focus pointing at this window is cleared, and the flush sends
// the destroy requests at once.
void DestroyLayerSurface(LayerSurface* surface)
{
    if (surface->frame != nullptr)
        wl_callback_destroy(surface->frame);
    zwlr_layer_surface_v1_destroy(surface->layer);
    wl_surface_destroy(surface->surface);
    if (input.keyboardWindow == surface->window)
        input.keyboardWindow = nullptr;
    if (input.pointerWindow == surface->window)
        input.pointerWindow = nullptr;
    delete surface;
    if (WaylandDisplay() != nullptr)
        wl_display_flush(WaylandDisplay());
}

// A failed dispatch closes every registered window, not only layer windows.
void PumpLayerEvents()
{
    if (WaylandDisplay() != nullptr && !DispatchWaylandEvents()) {
        // The compositor is gone: nothing is left to draw on.
        for (HWND window : AllWindowHandles())
            PostMessageA(window, WM_CLOSE, 0, 0);
    }
}

// False, with point untouched, when no Wayland display is open.
bool LayerPointer(POINT* point)
{
    if (WaylandDisplay() == nullptr)
        return false;
    *point = input.cursor;
    return true;
}

// Only resets the sum: after SetCursorPos(400,300), a motion of +5 in x reads back as 405.
bool MoveLayerPointer(int x, int y)
{
    if (WaylandDisplay() == nullptr)
        return false;
    input.cursor = {x, y};
    return true;
}

// Gives the display, the surface and the last configured size; false for windows without a layer
// surface.
bool LayerSurfaceOf(HWND window, LayerSurfaceView* view)
{
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr || record->layer == nullptr)
        return false;
    *view = {WaylandDisplay(), record->layer->surface, record->childWidth, record->childHeight};
    return true;
}

// With a callback already pending, nothing is requested and committedAt keeps its earlier time, so
// the wait is measured from the oldest unshown commit.
void PrepareLayerCommit(HWND window)
{
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr || record->layer == nullptr || record->layer->frame != nullptr)
        return;
    record->layer->frame = wl_surface_frame(record->layer->surface);
    record->layer->committedAt = Clock::now();
    wl_callback_add_listener(record->layer->frame, &frameListener, record->layer);
}

bool LayerFrameShownWithin(HWND window, std::chrono::milliseconds limit)
{
    // EGL reads from the same connection: what it read for us waits in the queue, not on the socket.
    // A lost connection is the message loop's to see.
    if (!DispatchWaylandEvents())
        return true;
    // No pending callback means the last picture was shown.
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr || record->layer == nullptr || record->layer->frame == nullptr)
        return true;
    // With a limit of 500 ms and a commit made 700 ms ago, the window is minimised and false
    // returned.
    const auto waited = Clock::now() - record->layer->committedAt;
    if (waited < limit)
        return true;
    LogLine(LogLevel::Debug, "layer frame not shown %.1f ms after its commit: the surface is hidden",
            std::chrono::duration<double, std::milli>(waited).count());
    ApplySizeState(window, SizeState::Minimized);
    return false;
}
