/*
 * Implements the device object that enumeration hands out, along with the instance record that
 * describes it. Each InputDevice owns a copy of its DeviceDescription and two per-device settings,
 * dead zone and saturation, which are reachable only through whole-device DWORD properties.
 * GetProperty and SetProperty share their header checks through PropertySetting, which maps the
 * property GUID to a field via Setting. Cooperative levels and action maps are validated against
 * the description, and action maps go through the action_mapping helpers, but nothing here
 * acquires or reads input. GetDeviceInfo and EnumDevicesBySemantics both build their records with
 * DeviceInstanceOf.
 */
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

// Copies at most 259 characters and always terminates: a 300-character name keeps its first 259,
// and an empty one leaves just the terminator.
void CopyName(CHAR (&out)[260], const std::string& name)
{
    const size_t length = std::min(name.size(), sizeof(out) - 1);
    std::memcpy(out, name.data(), length);
    out[length] = 0;
}

// Only a header whose sizes are exactly those of DIPROPDWORD passes, which is what lets the
// property calls treat it as a DIPROPDWORD and touch dwData.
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
    // The product name repeats the device name, since the description carries only one name.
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
    // Any type other than mouse, joystick or game pad is reported with the keyboard usage.
    default:
        instance.wUsage = 6;
        break;
    }
    return instance;
}

InputDevice::InputDevice(DeviceDescription offered) : description(std::move(offered)) {}

HRESULT InputDevice::QueryInterface(REFIID riid, void** object)
{
    REFUSE_IF(object == nullptr, E_POINTER, NoInterfaceOut);
    *object = nullptr;
    if (!IsEqualGUID(riid, IID_IDirectInputDevice8A))
        return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IDirectInputDevice8A*>(this);
    return S_OK;
}

DWORD* InputDevice::Setting(REFGUID property)
{
    if (IsEqualGUID(property, DIPROP_DEADZONE))
        return &deadZone;
    if (IsEqualGUID(property, DIPROP_SATURATION))
        return &saturation;
    return nullptr;
}

// Checks run in order: header present, DWORD-sized, whole-device (DIPH_DEVICE with dwObj 0), then
// a known property. On success *setting points at the field; callers start it at null and read it
// only after success.
HRESULT InputDevice::PropertySetting(REFGUID property, LPCDIPROPHEADER header, DWORD** setting)
{
    REFUSE_IF(header == nullptr, DIERR_INVALIDPARAM, NoPropertyHeader);
    REFUSE_IF(!IsWholeDeviceDword(header), DIERR_INVALIDPARAM, PropertyNotOneDword, header->dwSize,
              header->dwHeaderSize);
    REFUSE_IF(header->dwHow != DIPH_DEVICE, DIERR_UNSUPPORTED, PropertyNotOfDevice, header->dwHow);
    REFUSE_IF(header->dwObj != 0, DIERR_UNSUPPORTED, PropertyOfObject, header->dwObj);
    *setting = Setting(property);
    REFUSE_IF(*setting == nullptr, DIERR_UNSUPPORTED, PropertyUnknown);
    return DI_OK;
}

HRESULT InputDevice::GetProperty(REFGUID property, LPDIPROPHEADER header)
{
    DWORD* setting = nullptr;
    if (const HRESULT refused = PropertySetting(property, header, &setting); FAILED(refused))
        return refused;
    reinterpret_cast<DIPROPDWORD*>(header)->dwData = *setting;
    return DI_OK;
}

HRESULT InputDevice::SetProperty(REFGUID property, LPCDIPROPHEADER header)
{
    DWORD* target = nullptr;
    if (const HRESULT refused = PropertySetting(property, header, &target); FAILED(refused))
        return refused;
    const DWORD value = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
    // 10000, the whole axis, is accepted and 10001 is refused. An accepted value is stored even on
    // a device without axes, which then gets DI_PROPNOEFFECT.
    REFUSE_IF(value > kFullRange, DIERR_INVALIDPARAM, PropertyValueOutOfRange, value);
    *target = value;
    // A keyboard has no axes for the value to apply to.
    return description.axisCount > 0 ? DI_OK : DI_PROPNOEFFECT;
}

// Never acquired, so there is nothing to give up.
HRESULT InputDevice::Unacquire()
{
    return DI_NOEFFECT;
}

// Only validates the flags: exactly one of exclusive or non-exclusive, exactly one of foreground
// or background, plus an optional DISCL_NOWINKEY. Nothing is stored. For example, DISCL_EXCLUSIVE
// alone fails the second pair, and non-exclusive background use needs no window at all.
HRESULT InputDevice::SetCooperativeLevel(HWND window, DWORD flags)
{
    const bool exclusive = (flags & DISCL_EXCLUSIVE) != 0;
    const bool nonExclusive = (flags & DISCL_NONEXCLUSIVE) != 0;
    const bool foreground = (flags & DISCL_FOREGROUND) != 0;
    const bool background = (flags & DISCL_BACKGROUND) != 0;
    const DWORD known = DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND | DISCL_NOWINKEY;
    REFUSE_IF((flags & ~known) != 0, DIERR_INVALIDPARAM, UnknownCooperativeFlags, flags);
    REFUSE_IF(exclusive == nonExclusive, DIERR_INVALIDPARAM, NotExclusiveXorNonExclusive, flags);
    REFUSE_IF(foreground == background, DIERR_INVALIDPARAM, NotForegroundXorBackground, flags);
    // Foreground and exclusive use follow a window, which must exist.
    if ((foreground || exclusive) && IsWindow(window) == FALSE)
        return E_HANDLE;
    // Taking the keyboard away from every other program in the background is refused.
    REFUSE_IF(description.kind == DeviceKind::Keyboard && exclusive && background, DIERR_UNSUPPORTED,
              KeyboardExclusiveInBackground);
    return DI_OK;
}

HRESULT InputDevice::GetDeviceInfo(LPDIDEVICEINSTANCEA instance)
{
    REFUSE_IF(instance == nullptr, DIERR_INVALIDPARAM, NoDeviceInstance);
    // The caller's record must be the full DIDEVICEINSTANCEA size; it is then overwritten whole.
    REFUSE_IF(instance->dwSize != sizeof(DIDEVICEINSTANCEA), DIERR_INVALIDPARAM, UnknownDeviceInstanceSize,
              instance->dwSize);
    *instance = DeviceInstanceOf(description);
    return DI_OK;
}

HRESULT InputDevice::BuildActionMap(LPDIACTIONFORMATA format, LPCSTR, DWORD flags)
{
    // modes keeps only the three build modes, so any other bit makes flags differ from it.
    const DWORD modes = flags & (DIDBAM_PRESERVE | DIDBAM_INITIALIZE | DIDBAM_HWDEFAULTS);
    REFUSE_IF(flags != modes, DIERR_INVALIDPARAM, UnknownBuildFlags, flags);
    // modes & (modes - 1) clears the lowest set bit, so it is nonzero only when two or more modes
    // are set. PRESERVE alone passes, PRESERVE with INITIALIZE is refused, and no mode at all also
    // passes.
    REFUSE_IF((modes & (modes - 1)) != 0, DIERR_INVALIDPARAM, SeveralBuildModes, modes);
    if (const HRESULT checked = CheckActionFormat(format); FAILED(checked))
        return checked;
    // Returns DI_NOEFFECT rather than a failure when MapActions maps no action on this device.
    return MapActions(description, *format, flags).mappedCount > 0 ? DI_OK : DI_NOEFFECT;
}

HRESULT InputDevice::SetActionMap(LPDIACTIONFORMATA format, LPCSTR, DWORD flags)
{
    // Accepts DIDSAM_NOUSER and DIDSAM_FORCESAVE but stores nothing. The call only confirms that
    // the format fits this device, and the user name is ignored.
    REFUSE_IF((flags & ~(DIDSAM_NOUSER | DIDSAM_FORCESAVE)) != 0, DIERR_INVALIDPARAM, UnknownSetMapFlags, flags);
    if (const HRESULT checked = CheckActionFormat(format); FAILED(checked))
        return checked;
    REFUSE_IF(!MappingFitsDevice(description, *format), DIERR_INVALIDPARAM, MappingDoesNotFitDevice);
    return DI_OK;
}
