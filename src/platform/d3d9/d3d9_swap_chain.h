// The window side of a device: full-screen mode, the loss that follows it
// when the window is minimised or the mode changes, and the pacing of
// presents to the refresh rate where the driver has no vsync.
#pragma once

#include <chrono>

#include "platform/d3d9/d3d9.h"
#include "platform/win32/debug_log.h"

class D3D9Object;
class GlBackend;
struct SDL_Window;
union SDL_Event;

class D3D9SwapChain {
public:
    // `window` is null for a layer surface, which is never full screen.
    D3D9SwapChain(D3D9Object* d3d, UINT adapter, SDL_Window* window);
    ~D3D9SwapChain();
    D3D9SwapChain(const D3D9SwapChain&) = delete;
    D3D9SwapChain& operator=(const D3D9SwapChain&) = delete;

    bool HasWindow() const { return window != nullptr; }
    // Enters or leaves full screen as `params` ask, then starts pacing anew.
    // `level`: how loudly a refusal is logged.
    HRESULT TakeMode(const D3DPRESENT_PARAMETERS& params, GlBackend& backend, LogLevel level);

    // Marks the device lost when full screen has been taken away.
    void CheckForLoss();
    // False while the device is lost or waits for a reset.
    bool Operational() const { return status == Status::Operational; }
    HRESULT TestCooperativeLevel();
    bool Lost() const { return status == Status::Lost; }
    void ForceLoss();
    void WaitForReset() { status = Status::NotReset; }
    // Waits out the presentation interval when the driver does not.
    void Pace();

private:
    enum class Status { Operational, Lost, NotReset };

    static int WatchWindowEvents(void* swapChain, SDL_Event* event);

    D3D9Object* d3d;
    UINT adapter;
    SDL_Window* window;
    UINT width = 0;
    UINT height = 0;
    UINT intervalCount = 1;
    Status status = Status::Operational;
    bool lossReported = false;
    bool fullScreen = false;
    bool vsync = false;
    std::chrono::steady_clock::time_point lastPresent{};
};
