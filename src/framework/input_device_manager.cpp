/*
 * Collects the DirectInput devices that match an action format into a growable array owned by
 * InputDeviceManager. Create stores the window, user name and callback, then lets DirectInput
 * enumerate devices by semantics. Each device reaches AddDevice, which sets its cooperative level,
 * lets the callback attach a record, applies the action map and only then counts the entry. The
 * destructor releases every counted device.
 */
#include "framework/input_device_manager.h"

#include "platform/win32/windows.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr DWORD entryGrowth = 10;

BOOL EnumeratedDevice(LPCDIDEVICEINSTANCEA instance, LPDIRECTINPUTDEVICE8A device, DWORD, DWORD, LPVOID context)
{
    static_cast<InputDeviceManager*>(context)->AddDevice(instance, device);
    // Enumeration continues even when AddDevice rejects a device, so one failing device does not
    // hide the rest.
    return DIENUM_CONTINUE;
}

}  // namespace

InputDeviceManager::InputDeviceManager()
{
    comInitialised = SUCCEEDED(CoInitialize(nullptr));
    entryCount = 0;
    entryCapacity = entryGrowth;
    deviceEntries = static_cast<InputDeviceEntry*>(std::calloc(entryCapacity, sizeof(InputDeviceEntry)));
    // With no array the capacity is zero, so the first AddDevice grows it; realloc of a null
    // pointer allocates afresh.
    if (deviceEntries == nullptr)
        entryCapacity = 0;
}

InputDeviceManager::~InputDeviceManager()
{
    for (DWORD i = 0; i < entryCount; ++i) {
        deviceEntries[i].device->Unacquire();
        deviceEntries[i].device->Release();
    }
    std::free(deviceEntries);
    if (directInput != nullptr)
        directInput->Release();
    if (comInitialised)
        CoUninitialize();
}

HRESULT InputDeviceManager::Create(HWND window, const char* user, const DIACTIONFORMATA* format,
                                   DeviceAddedCallback added, void* data)
{
    inputWindow = window;
    userName = user;
    deviceAdded = added;
    callbackData = data;

    HRESULT hr = DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                    reinterpret_cast<void**>(&directInput), nullptr);
    if (FAILED(hr))
        return hr;
    if (format == nullptr)
        return E_INVALIDARG;
    // Copies the struct itself, which the later action-map calls use; anything it points to still
    // belongs to the caller.
    std::memcpy(&actionFormat, format, sizeof(actionFormat));
    return directInput->EnumDevicesBySemantics(userName, &actionFormat, EnumeratedDevice, this, 0);
}

HRESULT InputDeviceManager::GetDevices(InputDeviceEntry** entries, DWORD* count)
{
    if (entries == nullptr || count == nullptr)
        return E_INVALIDARG;
    *entries = deviceEntries;
    *count = entryCount;
    // The returned array still belongs to the manager, and a later AddDevice may move it.
    return S_OK;
}

HRESULT InputDeviceManager::AddDevice(const DIDEVICEINSTANCEA* instance, IDirectInputDevice8A* device)
{
    if (device == nullptr)
        return E_INVALIDARG;
    // The cooperative level cannot be changed on an acquired device, so the device is unacquired
    // first.
    device->Unacquire();
    HRESULT hr = device->SetCooperativeLevel(inputWindow, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    if (FAILED(hr))
        return hr;

    if (entryCount == entryCapacity) {
        DWORD grown = entryCapacity + entryGrowth;
        auto* resized = static_cast<InputDeviceEntry*>(std::realloc(deviceEntries, grown * sizeof(InputDeviceEntry)));
        if (resized == nullptr)
            return E_OUTOFMEMORY;
        // Growing from 10 to 20 entries zeroes entries 10 to 19, so unused slots hold null
        // pointers.
        std::memset(resized + entryCapacity, 0, entryGrowth * sizeof(InputDeviceEntry));
        deviceEntries = resized;
        entryCapacity = grown;
    }

    // The slot past entryCount is filled tentatively; each failure below zeroes it and leaves
    // entryCount unchanged.
    InputDeviceEntry* entry = &deviceEntries[entryCount];
    entry->device = device;
    if (deviceAdded != nullptr) {
        hr = deviceAdded(entry, instance, callbackData);
        if (FAILED(hr)) {
            *entry = InputDeviceEntry{};
            return hr;
        }
    }

    hr = device->BuildActionMap(&actionFormat, userName, 0);
    if (SUCCEEDED(hr))
        hr = device->SetActionMap(&actionFormat, userName, 0);
    if (FAILED(hr)) {
        // The entry is not kept: the record the callback made goes with it.
        std::free(entry->state);
        *entry = InputDeviceEntry{};
        return hr;
    }

    // The manager keeps the device beyond the enumeration callback, so it takes its own reference,
    // which the destructor releases.
    device->AddRef();
    ++entryCount;
    return S_OK;
}
