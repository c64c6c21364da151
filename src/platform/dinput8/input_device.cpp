#include "platform/dinput8/input_device.h"

#include <algorithm>
#include <cstring>

#include "platform/dinput8/action_mapping.h"
#include "platform/win32/windows.h"
#include "platform/win32/debug_log.h"

namespace {

constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006u);
// Dead zone and saturation are in hundredths of a percent of the axis range.
constexpr DWORD kFullRange = 10000;

void CopyName(CHAR (&out)[260], const std::string& name)
{
    const size_t length = std::min(name.size(), sizeof(out) - 1);
    std::memcpy(out, name.data(), length);
    out[length] = 0;
}

bool IsWholeDeviceDword(LPCDIPROPHEADER header)
{
    return header->dwSize == sizeof(DIPROPDWORD) && header->dwHeaderSize == sizeof(DIPROPHEADER);
}

}  // namespace

DIDEVICEINSTANCEA DeviceInstanceOf(const DeviceDescription& device)
{
    DIDEVICEINSTANCEA instance{};
    instance.dwSize = sizeof(instance);
    instance.guidInstance = device.instanceGuid;
    instance.guidProduct = device.productGuid;
    instance.dwDevType = device.devType;
    CopyName(instance.tszInstanceName, device.name);
    CopyName(instance.tszProductName, device.name);
    // HID generic desktop page: mouse 2, joystick 4, game pad 5, keyboard 6.
    instance.wUsagePage = 1;
    switch (GET_DIDEVICE_TYPE(device.devType)) {
    case DI8DEVTYPE_MOUSE:
        instance.wUsage = 2;
        break;
    case DI8DEVTYPE_JOYSTICK:
        instance.wUsage = 4;
        break;
    case DI8DEVTYPE_GAMEPAD:
        instance.wUsage = 5;
        break;
    default:
        instance.wUsage = 6;
        break;
    }
    return instance;
}

InputDevice::InputDevice(DeviceDescription offered) : description(std::move(offered)) {}

HRESULT InputDevice::QueryInterface(REFIID riid, void** object)
{
    if (object == nullptr)
        return Refuse(E_POINTER, __func__, "object == nullptr");
    *object = nullptr;
    if (!IsEqualGUID(riid, IID_IDirectInputDevice8A))
        return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IDirectInputDevice8A*>(this);
    return S_OK;
}

HRESULT InputDevice::GetProperty(REFGUID property, LPDIPROPHEADER header)
{
    if (header == nullptr || !IsWholeDeviceDword(header))
        return Refuse(DIERR_INVALIDPARAM, __func__, "header == nullptr || !IsWholeDeviceDword(header)");
    if (header->dwHow != DIPH_DEVICE || header->dwObj != 0)
        return Refuse(DIERR_UNSUPPORTED, __func__, "header->dwHow != DIPH_DEVICE || header->dwObj != 0");
    DWORD& value = reinterpret_cast<DIPROPDWORD*>(header)->dwData;
    if (IsEqualGUID(property, DIPROP_DEADZONE))
        value = deadZone;
    else if (IsEqualGUID(property, DIPROP_SATURATION))
        value = saturation;
    else
        return Refuse(DIERR_UNSUPPORTED, __func__, "property is neither DIPROP_DEADZONE nor DIPROP_SATURATION");
    return DI_OK;
}

HRESULT InputDevice::SetProperty(REFGUID property, LPCDIPROPHEADER header)
{
    if (header == nullptr || !IsWholeDeviceDword(header))
        return Refuse(DIERR_INVALIDPARAM, __func__, "header == nullptr || !IsWholeDeviceDword(header)");
    if (header->dwHow != DIPH_DEVICE || header->dwObj != 0)
        return Refuse(DIERR_UNSUPPORTED, __func__, "header->dwHow != DIPH_DEVICE || header->dwObj != 0");
    const DWORD value = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
    DWORD* target = nullptr;
    if (IsEqualGUID(property, DIPROP_DEADZONE))
        target = &deadZone;
    else if (IsEqualGUID(property, DIPROP_SATURATION))
        target = &saturation;
    else
        return Refuse(DIERR_UNSUPPORTED, __func__, "property is neither DIPROP_DEADZONE nor DIPROP_SATURATION");
    if (value > kFullRange)
        return Refuse(DIERR_INVALIDPARAM, __func__, "value > kFullRange");
    *target = value;
    // A keyboard has no axes for the value to apply to.
    return description.axisCount > 0 ? DI_OK : DI_PROPNOEFFECT;
}

// Never acquired, so there is nothing to give up.
HRESULT InputDevice::Unacquire()
{
    return DI_NOEFFECT;
}

HRESULT InputDevice::SetCooperativeLevel(HWND window, DWORD flags)
{
    const bool exclusive = (flags & DISCL_EXCLUSIVE) != 0;
    const bool nonExclusive = (flags & DISCL_NONEXCLUSIVE) != 0;
    const bool foreground = (flags & DISCL_FOREGROUND) != 0;
    const bool background = (flags & DISCL_BACKGROUND) != 0;
    const DWORD known = DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND | DISCL_NOWINKEY;
    if ((flags & ~known) != 0 || exclusive == nonExclusive || foreground == background)
        return Refuse(DIERR_INVALIDPARAM, __func__,
                      "(flags & ~known) != 0 || exclusive == nonExclusive || foreground == background");
    // Foreground and exclusive use follow a window, which must exist.
    if ((foreground || exclusive) && IsWindow(window) == FALSE)
        return E_HANDLE;
    // Taking the keyboard away from every other program in the background is refused.
    if (description.kind == DeviceKind::Keyboard && exclusive && background)
        return Refuse(DIERR_UNSUPPORTED, __func__,
                      "description.kind == DeviceKind::Keyboard && exclusive && background");
    return DI_OK;
}

HRESULT InputDevice::GetDeviceInfo(LPDIDEVICEINSTANCEA instance)
{
    if (instance == nullptr || instance->dwSize != sizeof(DIDEVICEINSTANCEA))
        return Refuse(DIERR_INVALIDPARAM, __func__,
                      "instance == nullptr || instance->dwSize != sizeof(DIDEVICEINSTANCEA)");
    *instance = DeviceInstanceOf(description);
    return DI_OK;
}

HRESULT InputDevice::BuildActionMap(LPDIACTIONFORMATA format, LPCSTR, DWORD flags)
{
    const DWORD modes = flags & (DIDBAM_PRESERVE | DIDBAM_INITIALIZE | DIDBAM_HWDEFAULTS);
    if (flags != modes || (modes & (modes - 1)) != 0)
        return Refuse(DIERR_INVALIDPARAM, __func__, "flags != modes || (modes & (modes - 1)) != 0");
    if (FAILED(CheckActionFormat(format)))
        return Refuse(DIERR_INVALIDPARAM, __func__, "FAILED(CheckActionFormat(format))");
    return MapActions(description, *format, flags).mappedCount > 0 ? DI_OK : DI_NOEFFECT;
}

HRESULT InputDevice::SetActionMap(LPDIACTIONFORMATA format, LPCSTR, DWORD flags)
{
    if ((flags & ~(DIDSAM_NOUSER | DIDSAM_FORCESAVE)) != 0)
        return Refuse(DIERR_INVALIDPARAM, __func__, "(flags & ~(DIDSAM_NOUSER | DIDSAM_FORCESAVE)) != 0");
    if (FAILED(CheckActionFormat(format)))
        return Refuse(DIERR_INVALIDPARAM, __func__, "FAILED(CheckActionFormat(format))");
    if (!MappingFitsDevice(description, *format))
        return Refuse(DIERR_INVALIDPARAM, __func__, "!MappingFitsDevice(description, *format)");
    return DI_OK;
}
