// The screensaver's application object: the scene's side of the framework.
// It owns the scene's device objects; the scene's state itself is the one
// static SceneState.
#pragma once

#include "framework/app_shell.h"
#include "framework/input_device_manager.h"
#include "framework/texture_font.h"
#include "platform/d3dx9/d3dx9.h"
#include "render/screen_pointer.h"

class SaverApp : public AppShell {
public:
    SaverApp();
    ~SaverApp() override;

    HRESULT InitSceneOnce() override;
    HRESULT StepFrame() override;

    // Device objects and state (saver_app_device.cpp).
    HRESULT CheckDeviceCaps(D3DCAPS9* caps, DWORD behaviourFlags, D3DFORMAT backBufferFormat) override;
    HRESULT CreateDeviceObjects() override;
    HRESULT AcquireVolatileObjects() override;
    HRESULT ReleaseVolatileObjects() override;
    HRESULT DestroyDeviceObjects() override;
    HRESULT DrawRoomAlignedEnvironmentMap();
    HRESULT ShutdownScene() override;

    // The frame (saver_app_draw.cpp).
    HRESULT DrawFrame() override;
    HRESULT DrawStatsOverlay();

    // Keys, wheel and buttons (saver_app_input.cpp).
    LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void SetPaused(bool pause) override;
    // Called while the pictures load in run mode: input waits in the queue,
    // and what would end the screensaver (a close signal included) ends it at
    // once, the pointer put back.
    static void ListenWhileLoading();

    // The seed of the scene's random numbers: the time in seconds.
    virtual uint32_t SceneSeed() const;

    // Frees every device's state record, then the manager itself.
    void FreeInputManager();

    BOOL loading = TRUE;
    // Set by the modes of our own that run behind a desktop, where CPU time
    // counts most: the cube map holds the room along its own axes, drawn when
    // the device's objects are acquired, and each frame turns the lookup with
    // the camera instead of drawing six faces.
    bool environmentMapDrawnOnce = false;
    TextureFont* font = nullptr;
    bool fontMade = false;  // the font's device objects exist
    ID3DXMesh* sphereMesh = nullptr;
    InputDeviceManager* inputManager = nullptr;
    ID3DXEffect* effect = nullptr;
    ID3DXRenderToEnvMap* envMapRenderer = nullptr;
    IDirect3DCubeTexture9* cubeMap = nullptr;
    IDirect3DTexture9* wallTextures[6] = {};

private:
    ScreenPointer* pointer = nullptr;  // the real pointer for the step
};

// Size of the state record the application keeps per input device.
constexpr size_t inputDeviceStateBytes = 24;

// The "Orlan Game" action map: two axes and six keys, written into `actions`,
// which the format points at (DirectInput writes its mapping back there).
void FillSceneActionFormat(DIACTIONA actions[8], DIACTIONFORMATA* format);

// Registers the "Orlan Game" action map for the window and keeps the devices
// found for it; the manager is returned even when DirectInput is unavailable.
InputDeviceManager* SetUpInputDevices(HWND window, void* application);
