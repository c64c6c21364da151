// One input device as DirectInput hands it out. The device is configured
// (cooperative level, properties, action map) but never acquired or read.
#pragma once

#include "platform/dinput8/device_description.h"
#include "platform/win32/com_object.h"

class InputDevice final : public ComObject<IDirectInputDevice8A> {
public:
    explicit InputDevice(DeviceDescription offered);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    HRESULT GetProperty(REFGUID property, LPDIPROPHEADER header) override;
    HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) override;
    HRESULT Unacquire() override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT GetDeviceInfo(LPDIDEVICEINSTANCEA instance) override;
    HRESULT BuildActionMap(LPDIACTIONFORMATA format, LPCSTR userName, DWORD flags) override;
    HRESULT SetActionMap(LPDIACTIONFORMATA format, LPCSTR userName, DWORD flags) override;

    const DeviceDescription& Description() const { return description; }

private:
    // The setting a property names, or null for one the device does not keep.
    DWORD* Setting(REFGUID property);
    // The setting a property call names, once its header has passed the
    // checks GetProperty and SetProperty share.
    HRESULT PropertySetting(REFGUID property, LPCDIPROPHEADER header, DWORD** setting);
    ~InputDevice() override = default;

    DeviceDescription description;
    DWORD deadZone = 0;
    DWORD saturation = 10000;
};

// The instance record EnumDevicesBySemantics and GetDeviceInfo hand out.
DIDEVICEINSTANCEA DeviceInstanceOf(const DeviceDescription& device);
