/*
 * Keeps the window state behind a device. TakeMode enters or leaves full screen and resets the
 * interval and pacing clock. CheckForLoss and an SDL event watch mark the chain lost.
 * TestCooperativeLevel moves the status from Lost to NotReset, and only TakeMode makes it
 * Operational again. Pace sleeps between presents when the driver gives no vsync. The watch is
 * added in the constructor and removed in the destructor, so it only ever sees a live chain.
 */
#include "platform/d3d9/d3d9_swap_chain.h"

#include <SDL2/SDL.h>

#include <thread>

#include "platform/d3d9/d3d9_object.h"
#include "platform/d3d9/gl_backend.h"
#include "platform/win32/monitors.h"
#include "platform/win32/native_window.h"

namespace {

// Turns a D3DPRESENT_INTERVAL flag into a count of refreshes to wait, where 0 means do not wait;
// unlisted values count as 1.
UINT IntervalCount(UINT interval)
{
    switch (interval) {
    case D3DPRESENT_INTERVAL_IMMEDIATE:
        return 0;
    case D3DPRESENT_INTERVAL_TWO:
        return 2;
    case D3DPRESENT_INTERVAL_THREE:
        return 3;
    case D3DPRESENT_INTERVAL_FOUR:
        return 4;
    default:
        return 1;  // DEFAULT and ONE
    }
}

}  // namespace

D3D9SwapChain::D3D9SwapChain(D3D9Object* creator, UINT adapterIndex, SDL_Window* deviceWindow)
    : d3d(creator), adapter(adapterIndex), window(deviceWindow)
{
    SDL_AddEventWatch(WatchWindowEvents, this);
}

D3D9SwapChain::~D3D9SwapChain()
{
    SDL_DelEventWatch(WatchWindowEvents, this);
    if (fullScreen)
        SDL_SetWindowFullscreen(window, 0);  // back to the desktop's mode
}

HRESULT D3D9SwapChain::TakeMode(const D3DPRESENT_PARAMETERS& p, GlBackend& backend, LogLevel level)
{
    if (!p.Windowed) {
        SDL_DisplayMode mode;
        Monitor monitor;
        // Relies on parameters that ValidatePresentParameters has already accepted, which
        // established that this mode exists.
        d3d->FindMode(adapter, p.BackBufferWidth, p.BackBufferHeight, p.FullScreen_RefreshRateInHz,
                      d3d->DisplayFormat(adapter), &mode);
        REFUSE_IF_AT(level, !ScreenMonitor(static_cast<int>(adapter), &monitor), D3DERR_NOTAVAILABLE, NoSuchAdapter,
                     adapter);
        const bool failed = ShowFullScreen(window, monitor, mode) != 0;
        REFUSE_IF_AT(level, failed, D3DERR_NOTAVAILABLE, FullScreenNotTaken, SDL_GetError());
        fullScreen = true;
    } else if (fullScreen) {
        LeaveFullScreen(window);
        fullScreen = false;
    }
    width = p.BackBufferWidth;
    height = p.BackBufferHeight;
    intervalCount = IntervalCount(p.PresentationInterval);
    // vsync records whether the backend took the interval; Pace waits on its own only when it did
    // not.
    vsync = backend.SetSwapInterval(static_cast<int>(intervalCount));
    // Restarting the clock makes the first present after a mode change wait a full period from
    // here.
    lastPresent = std::chrono::steady_clock::now();
    status = Status::Operational;
    return D3D_OK;
}

void D3D9SwapChain::CheckForLoss()
{
    // Windowed chains, and chains already lost or waiting for a reset, are not examined.
    if (!fullScreen || status != Status::Operational)
        return;
    // Full screen loses the device when the window is minimised or the mode changes under it.
    SDL_DisplayMode current;
    const bool minimised = (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
    Monitor monitor;
    // Only the size is compared, and only when the monitor and its mode can be read: a 1024 by 768
    // chain is lost when the desktop becomes 800 by 600, but not when only the refresh rate
    // changes.
    const bool modeChanged = ScreenMonitor(static_cast<int>(adapter), &monitor) &&
                             MonitorCurrentMode(monitor, &current) &&
                             (static_cast<UINT>(current.w) != width || static_cast<UINT>(current.h) != height);
    if (minimised || modeChanged)
        ForceLoss();
}

// A full-screen window minimised (SDL minimises it when it loses the focus)
// loses the device at that moment: the application is paused until it comes
// back, so a loss looked for only at the next present would be missed.
int D3D9SwapChain::WatchWindowEvents(void* swapChain, SDL_Event* event)
{
    auto* self = static_cast<D3D9SwapChain*>(swapChain);
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_MINIMIZED && self->fullScreen &&
        event->window.windowID == SDL_GetWindowID(self->window) && self->status == Status::Operational)
        self->ForceLoss();
    return 1;
}

void D3D9SwapChain::ForceLoss()
{
    status = Status::Lost;
    // Clearing the flag makes the next TestCooperativeLevel report DEVICELOST at least once before
    // DEVICENOTRESET.
    lossReported = false;
}

HRESULT D3D9SwapChain::TestCooperativeLevel()
{
    CheckForLoss();
    switch (status) {
    case Status::Operational:
        return D3D_OK;
    case Status::NotReset:
        return D3DERR_DEVICENOTRESET;
    case Status::Lost:
        break;
    }
    // For example, the first call after a loss returns DEVICELOST and sets the flag. Further calls
    // keep returning it while the full-screen window stays minimised. The first call after the
    // window is restored moves to NotReset.
    const bool stillAway = fullScreen && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
    if (lossReported && !stillAway) {
        status = Status::NotReset;
        return D3DERR_DEVICENOTRESET;
    }
    lossReported = true;
    return D3DERR_DEVICELOST;
}

void D3D9SwapChain::Pace()
{
    const auto now = std::chrono::steady_clock::now();
    // Immediate presents and driver vsync need no waiting; only the time is recorded.
    if (intervalCount == 0 || vsync) {
        lastPresent = now;
        return;
    }
    // No vsync from the driver: wait out the refresh periods ourselves.
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(static_cast<double>(intervalCount) / d3d->PacingRate(adapter)));
    const auto next = lastPresent + period;
    if (now < next) {
        std::this_thread::sleep_until(next);
        // Advancing from the scheduled time, not the waking time, keeps oversleeping from adding
        // drift.
        lastPresent = next;
    } else {
        // A late present restarts the schedule from now, so the presents after it do not hurry to
        // catch up.
        lastPresent = now;
    }
}
