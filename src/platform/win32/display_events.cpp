#include "platform/win32/display_events.h"

#include <SDL2/SDL.h>
#include <poll.h>
#include <wayland-client.h>

#include <vector>

#include "platform/win32/close_signals.h"
#include "platform/win32/cursor_state.h"
#include "platform/win32/layer_window.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/sdl_video.h"
#include "platform/win32/virtual_keys.h"
#include "platform/win32/wayland_display.h"
#include "platform/win32/window_events.h"
#include "platform/win32/x11_display.h"

namespace {

using Clock = std::chrono::steady_clock;

bool pumping = false;
// The buttons held as of the event being turned into a message.
Uint32 buttonsHeld = 0;

HWND HandleOf(unsigned int sdlWindowId)
{
    WindowRecord* record = FindWindowRecordBySdlId(sdlWindowId);
    return record == nullptr || record->destroying ? nullptr : record->handle;
}

WPARAM MouseKeyState(Uint32 buttons)
{
    WPARAM state = 0;
    if (buttons & SDL_BUTTON_LMASK)
        state |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK)
        state |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK)
        state |= MK_MBUTTON;
    SDL_Keymod modifiers = SDL_GetModState();
    if (modifiers & KMOD_SHIFT)
        state |= MK_SHIFT;
    if (modifiers & KMOD_CTRL)
        state |= MK_CONTROL;
    return state;
}

POINT ScreenPoint(HWND window, int clientX, int clientY)
{
    POINT point{clientX, clientY};
    ClientToScreen(window, &point);
    return point;
}

void OnKey(const SDL_KeyboardEvent& event)
{
    HWND window = HandleOf(event.windowID);
    if (window != nullptr)
        QueueKeyMessage(window, event.keysym, event.type == SDL_KEYDOWN, event.repeat != 0);
}

void OnMotion(const SDL_MouseMotionEvent& event)
{
    HWND window = HandleOf(event.windowID);
    if (window == nullptr || event.which == SDL_TOUCH_MOUSEID)
        return;
    POINT screen = ScreenPoint(window, event.x, event.y);
    LRESULT hit = SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                 MAKELPARAM(static_cast<int>(hit), WM_MOUSEMOVE));
    buttonsHeld = event.state;
    QueueInputMessage(window, WM_MOUSEMOVE, MouseKeyState(buttonsHeld), MAKELPARAM(event.x, event.y), screen);
}

void OnButton(const SDL_MouseButtonEvent& event)
{
    HWND window = HandleOf(event.windowID);
    if (window == nullptr || event.which == SDL_TOUCH_MOUSEID)
        return;
    bool down = event.type == SDL_MOUSEBUTTONDOWN;
    UINT message = 0;
    switch (event.button) {
    case SDL_BUTTON_LEFT:
        message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        break;
    case SDL_BUTTON_RIGHT:
        message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        break;
    case SDL_BUTTON_MIDDLE:
        message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        break;
    default:
        return;
    }
    if (down)
        buttonsHeld |= SDL_BUTTON(event.button);
    else
        buttonsHeld &= ~SDL_BUTTON(event.button);
    QueueInputMessage(window, message, MouseKeyState(buttonsHeld), MAKELPARAM(event.x, event.y),
                      ScreenPoint(window, event.x, event.y));
}

void OnWheel(const SDL_MouseWheelEvent& event)
{
    HWND window = HandleOf(event.windowID);
    if (window == nullptr || event.y == 0 || event.which == SDL_TOUCH_MOUSEID)
        return;
    int notches = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.y : event.y;
    POINT screen{};
    GetCursorPos(&screen);
    WPARAM keys = MouseKeyState(buttonsHeld);
    QueueInputMessage(window, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(keys), notches * WHEEL_DELTA),
                      MAKELPARAM(screen.x, screen.y), screen);
}

// A full-screen window gives the desktop back when another window takes the
// focus, as a full-screen Direct3D device's window does. SDL may read the
// focus event long after it happened, the window back in front by then (a
// restore from the taskbar): the display is asked where the focus is now.
void MinimizeIfFocusTaken(HWND window)
{
    WindowRecord* record = FindWindowRecord(window);
    Display* display = OwnXDisplay();
    if (record == nullptr || record->sdlWindow == nullptr || display == nullptr ||
        (SDL_GetWindowFlags(record->sdlWindow) & SDL_WINDOW_FULLSCREEN) == 0)
        return;
    const Window xWindow = static_cast<Window>(reinterpret_cast<uintptr_t>(window));
    XErrorTrap trap(display);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    XWindowAttributes attributes{};
    // With the focus following the pointer, the keys still come to the window
    // that confines it.
    if (focus == xWindow || focus == PointerRoot || !XGetWindowAttributes(display, xWindow, &attributes) ||
        attributes.map_state != IsViewable)
        return;
    XIconifyWindow(display, xWindow, DefaultScreen(display));
}

// Returns true when the event may have changed focus or the pointer grab.
bool OnWindowEvent(const SDL_WindowEvent& event)
{
    HWND window = HandleOf(event.windowID);
    if (window == nullptr)
        return false;
    switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED:
        InvalidateRect(window, nullptr, FALSE);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        HandleDisplayResize(window, event.data1, event.data2);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        ApplySizeState(window, SizeState::Minimized);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        ApplySizeState(window, SizeState::Maximized);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        ApplySizeState(window, SizeState::Restored);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        SendMessageA(window, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        MinimizeIfFocusTaken(window);
        return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_ENTER:
    case SDL_WINDOWEVENT_LEAVE:
        return true;
    default:
        break;
    }
    return false;
}

void PumpSdlEvents()
{
    if (!SdlVideoStarted())
        return;
    // Taken first and handled after, so that procedures that pump again see a consistent order.
    std::vector<SDL_Event> events;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        events.push_back(event);
    bool grabMayBeLost = false;
    for (const SDL_Event& each : events) {
        switch (each.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            OnKey(each.key);
            break;
        case SDL_MOUSEMOTION:
            OnMotion(each.motion);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            OnButton(each.button);
            break;
        case SDL_MOUSEWHEEL:
            OnWheel(each.wheel);
            break;
        case SDL_WINDOWEVENT:
            grabMayBeLost |= OnWindowEvent(each.window);
            break;
        default:
            break;
        }
    }
    if (grabMayBeLost)
        ReassertCursorClip();
}

void PumpChildWindowEvents()
{
    Display* display = OwnXDisplay();
    if (display == nullptr)
        return;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ConfigureNotify)
            FollowHostSize(event.xconfigure.window, event.xconfigure.width, event.xconfigure.height);
        // A window manager started after us puts its windows under ours.
        if (event.type == ConfigureNotify && event.xconfigure.event != event.xconfigure.window &&
            event.xconfigure.above == 0)
            StayUnderLowered(event.xconfigure.window);
        if (event.type == DestroyNotify)
            HandleHostGone(event.xdestroywindow.window);
        HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(event.xany.window));
        WindowRecord* record = FindWindowRecord(window);
        if (record == nullptr || record->sdlWindow != nullptr)
            continue;
        switch (event.type) {
        case Expose:
            if (event.xexpose.count == 0)
                record->needsPaint = true;
            break;
        case ConfigureNotify:
            record->childWidth = event.xconfigure.width;
            record->childHeight = event.xconfigure.height;
            break;
        case DestroyNotify:
            if (event.xdestroywindow.window == event.xany.window)
                HandleNativeWindowGone(window);
            break;
        default:
            break;
        }
    }
}

// A close asked for by a signal reaches every window of ours, the way the
// system asks a program's windows to close. With no window yet (one is still
// being made) nothing would take it, so the signal ends the process.
void PostCloseRequests()
{
    int signal = TakeCloseSignal();
    if (signal == 0)
        return;
    std::vector<HWND> windows = AllWindowHandles();
    if (windows.empty())
        EndAsSignalled(signal);
    for (HWND window : windows)
        PostMessageA(window, WM_CLOSE, 0, 0);
}

}  // namespace

void QueueKeyMessage(HWND window, const SDL_Keysym& key, bool down, bool repeat)
{
    WORD virtualKey = VirtualKeyOf(key);
    bool alt = (key.mod & KMOD_ALT) != 0;
    bool control = (key.mod & KMOD_CTRL) != 0;
    // Keys with Alt held (Ctrl+Alt excepted), Alt itself and F10 are system keys.
    bool system = !control && (alt || virtualKey == VK_MENU || virtualKey == VK_F10);
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    LPARAM lParam = 1;
    if (IsExtendedKey(key))
        lParam |= 1 << 24;
    if (alt)
        lParam |= 1 << 29;
    if (!down || repeat)
        lParam |= 1 << 30;
    if (!down)
        lParam |= static_cast<LPARAM>(1u << 31);
    POINT point{};
    GetCursorPos(&point);
    QueueInputMessage(window, message, virtualKey, static_cast<LPARAM>(static_cast<DWORD>(lParam)), point);
}

void PumpDisplayEvents()
{
    if (pumping)
        return;
    pumping = true;
    PostCloseRequests();
    PumpSdlEvents();
    PumpChildWindowEvents();
    RetryCursorClip();
    PumpLayerEvents();
    EndQuietSizeMoves();
    pumping = false;
}

void WaitForDisplayEvents(Clock::time_point deadline)
{
    // Nothing to wait on still ends the wait now and then, so that a display
    // opened later is noticed; the loop around it never spins.
    constexpr int longestWaitMs = 500;
    auto now = Clock::now();
    int timeout = longestWaitMs;
    if (deadline != Clock::time_point::max())
        timeout = static_cast<int>(std::clamp<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1, 0, longestWaitMs));
    std::vector<pollfd> sources;
    for (Display* display : {SdlXDisplay(), OwnXDisplay()}) {
        if (display == nullptr)
            continue;
        if (XEventsQueued(display, QueuedAlready) > 0)
            return;
        sources.push_back({ConnectionNumber(display), POLLIN, 0});
    }
    if (SdlVideoStarted() && SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
        return;
    if (WaylandDisplay() != nullptr) {
        // The pump has dispatched all that arrived; what it asked for goes out now.
        wl_display_flush(WaylandDisplay());
        sources.push_back({WaylandDescriptor(), POLLIN, 0});
    }
    if (CloseSignalDescriptor() != -1)
        sources.push_back({CloseSignalDescriptor(), POLLIN, 0});
    poll(sources.data(), sources.size(), timeout);
}
