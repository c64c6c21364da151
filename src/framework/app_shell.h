// The application object's base: it owns the window, the Direct3D object and
// device and their settings, runs the main loop and the window messages, and
// calls the scene through its hooks. Exactly one exists per process (theApp).
//
// Hook pairs nest: InitSceneOnce ... (CreateDeviceObjects (AcquireVolatileObjects
// ... ReleaseVolatileObjects)* DestroyDeviceObjects)* ... ShutdownScene.
#pragma once

#include "framework/device_enumerator.h"
#include "framework/device_settings.h"
#include "framework/error_messages.h"
#include "platform/d3d9/d3d9.h"
#include "platform/win32/windows.h"
#include "resources/resource_ids.h"

// Shared by the main and the preview window, and the single-instance marker.
constexpr const char windowClassName[] = "Tev WindowClassName";

class AppShell {
public:
    AppShell();
    virtual ~AppShell();
    AppShell(const AppShell&) = delete;
    AppShell& operator=(const AppShell&) = delete;

    virtual HRESULT PrepareWindowForSwitch();
    virtual void RefreshFrameStats();
    // Scene hooks; the base accepts every device and does nothing else.
    virtual HRESULT CheckDeviceCaps(D3DCAPS9* caps, DWORD behaviourFlags, D3DFORMAT backBufferFormat);
    virtual HRESULT InitSceneOnce();
    virtual HRESULT CreateDeviceObjects();
    virtual HRESULT AcquireVolatileObjects();
    virtual HRESULT StepFrame();
    virtual HRESULT DrawFrame();
    virtual HRESULT ReleaseVolatileObjects();
    virtual HRESULT DestroyDeviceObjects();
    virtual HRESULT ShutdownScene();
    // Run mode's start: window, settings, timer, scene and device. 0 when the
    // main loop may run, else the failure code (already shown to the user).
    virtual HRESULT StartRunMode(HINSTANCE instance);
    // Returns the exit code carried by the quit message.
    virtual WPARAM RunLoop();
    virtual LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    virtual void SetPaused(bool pause);

    HRESULT RunFrame();
    HRESULT OnClientSizeChange();
    HRESULT ChooseStartSettings();
    bool ChooseWindowedSettings(bool requireHal, bool requireRef);
    bool ChooseFullScreenSettings(bool requireHal, bool requireRef);
    void FillPresentParameters();
    HRESULT StartDevice();
    HRESULT ResetDevice();
    void StopDevice();
    HRESULT SwitchFullScreen();
    // Returns code, so that callers can return the result directly.
    HRESULT ShowError(HRESULT code, ErrorKind kind);
    // The statistics and the frame-rate guard for a frame drawn at now.
    void CountFrameAt(float now);

    DeviceEnumerator enumerator;
    DeviceSettings settings;
    bool windowed = true;
    bool active = false;
    bool deviceLost = false;
    bool minimized = false;
    bool maximized = false;
    bool ignoreSizeChange = false;
    bool objectsCreated = false;
    bool objectsAcquired = false;
    D3DPRESENT_PARAMETERS presentParams{};
    HWND window = nullptr;
    HWND focusWindow = nullptr;
    HMENU savedMenu = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DCAPS9 caps{};
    D3DSURFACE_DESC backBufferDesc{};
    DWORD windowStyle = 0;
    RECT windowRect{};
    RECT clientRect{};
    float framesPerSecond = 0.0f;
    char frameStats[90] = {};
    const char* title = "D3D9 Application";
    bool clipCursorWhenFullScreen = true;
    bool startFullScreen = true;
    // Drawing inside a screensaver host's window: the pointer is the host's
    // (never put back at the close) and the frame-rate guard stays off.
    bool hosted = false;

private:
    void RunCloseSequence();
    void PlaceWindowAtWindowRect();
    void ApplyCursorClip();
    void ReadBackBufferDesc();
    HRESULT ExecuteCommand(WORD command);
    void HandleSize(WPARAM sizeKind);
};

// The main window's procedure: theApp's HandleMessage.
LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The enumerator's device-acceptance callback: asks theApp's CheckDeviceCaps.
bool AcceptDeviceByApp(D3DCAPS9* caps, VertexProcessingKind kind, D3DFORMAT backBufferFormat);

extern AppShell* theApp;
extern int32_t pauseCount;
// Where the cursor was when run mode started; the close puts it back.
extern POINT savedCursorPos;
