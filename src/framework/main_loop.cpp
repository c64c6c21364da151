/*
 * Runs the message loop and one frame per idle pass. RunLoop renders only while active, blocking
 * on GetMessage otherwise, and closes the window when closeRequested is set or a frame fails.
 * RunFrame first recovers a lost device, then steps, draws, updates statistics, presents and
 * counts benchmark frames.
 */
#include "framework/app_shell.h"
#include "framework/frame_benchmark.h"
#include "framework/frame_stats.h"
#include "framework/frame_timer.h"

WPARAM AppShell::RunLoop()
{
    HACCEL accelerators = LoadAcceleratorsA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAIN_ACCEL));

    MSG msg{};
    msg.message = WM_NULL;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);

    while (msg.message != WM_QUIT) {
        if (closeRequested == 1)
            SendMessageA(window, WM_CLOSE, 0, 0);

        // PeekMessageA returns at once, so idle passes can draw. GetMessageA sleeps until a
        // message arrives and returns zero on WM_QUIT.
        bool taken = active ? PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) != 0 : GetMessageA(&msg, nullptr, 0, 0) != 0;
        if (taken) {
            if (accelerators != nullptr && window != nullptr && TranslateAcceleratorA(window, accelerators, &msg) != 0)
                continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        } else {
            // While the device is lost, each idle pass waits 100 ms instead of polling at full
            // speed.
            if (deviceLost)
                Sleep(100);
            if (active && FAILED(RunFrame()))
                SendMessageA(window, WM_CLOSE, 0, 0);
        }
    }

    if (accelerators != nullptr)
        DestroyAcceleratorTable(accelerators);
    return msg.wParam;
}

HRESULT AppShell::RunFrame()
{
    // After the close sequence the loop may still idle once before the quit.
    if (device == nullptr)
        return S_OK;
    if (deviceLost) {
        HRESULT hr = device->TestCooperativeLevel();
        if (hr == D3DERR_DEVICELOST)
            return S_OK;
        // The device can be reset now. In a window the back buffer must take the desktop's current
        // format, which may have changed while the device was lost.
        if (hr == D3DERR_DEVICENOTRESET) {
            if (windowed) {
                AdapterRecord* adapter = settings.windowed.adapter;
                d3d->GetAdapterDisplayMode(adapter->adapterOrdinal, &settings.windowed.displayMode);
                presentParams.BackBufferFormat = settings.windowed.displayMode.Format;
            }
            return ResetDevice();
        }
        if (FAILED(hr))
            return hr;
        deviceLost = false;
    }

    float elapsed = static_cast<float>(FrameTimer(TimerCommand::GetElapsedTime));
    // Zero while the timer is stopped, so a paused application draws nothing.
    if (elapsed == 0.0f)
        return S_OK;

    HRESULT hr = StepFrame();
    if (FAILED(hr))
        return hr;
    hr = DrawFrame();
    if (FAILED(hr))
        return hr;
    RefreshFrameStats();

    if (device->Present(nullptr, nullptr, nullptr, nullptr) == D3DERR_DEVICELOST)
        deviceLost = true;
    // After the last frame, a holding run pauses; otherwise closeRequested makes RunLoop send
    // WM_CLOSE on its next pass.
    if (FrameBenchmarkRequested() && CountBenchmarkFrame()) {
        if (FrameBenchmarkHolds())
            SetPaused(true);
        else
            closeRequested = 1;
    }
    return S_OK;
}
