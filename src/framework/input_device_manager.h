// Registers the scene's action map with DirectInput and keeps every device
// found for it, set up for non-exclusive foreground use. The devices are
// never acquired or read: input reaches the scene as window messages.
#pragma once

#include "platform/dinput8/dinput.h"

struct InputDeviceEntry {
    IDirectInputDevice8A* device;
    void* state;  // the application's record for this device
};

typedef HRESULT (*DeviceAddedCallback)(InputDeviceEntry* entry, const DIDEVICEINSTANCEA* instance, void* callbackData);

class InputDeviceManager {
public:
    InputDeviceManager();
    ~InputDeviceManager();
    InputDeviceManager(const InputDeviceManager&) = delete;
    InputDeviceManager& operator=(const InputDeviceManager&) = delete;

    HRESULT Create(HWND window, const char* userName, const DIACTIONFORMATA* format, DeviceAddedCallback deviceAdded,
                   void* callbackData);
    HRESULT GetDevices(InputDeviceEntry** entries, DWORD* count);
    HRESULT AddDevice(const DIDEVICEINSTANCEA* instance, IDirectInputDevice8A* device);

    bool comInitialised = false;
    HWND inputWindow = nullptr;
    const char* userName = nullptr;
    IDirectInput8A* directInput = nullptr;
    InputDeviceEntry* deviceEntries = nullptr;
    DWORD entryCapacity = 0;
    DWORD entryCount = 0;
    DIACTIONFORMATA actionFormat{};
    DeviceAddedCallback deviceAdded = nullptr;
    void* callbackData = nullptr;
};
