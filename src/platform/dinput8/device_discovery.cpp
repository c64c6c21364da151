/*
 * Describes the devices the input layer can offer: a fixed keyboard and mouse first, then one
 * entry per joystick in SDL2's list when the joystick subsystem is running. Each joystick is
 * opened just long enough to count its axes, buttons and hats, then closed. Its instance
 * identifier comes from SDL's product GUID and its position in the list.
 */
#include "platform/dinput8/device_discovery.h"

#include <SDL.h>

#include <cstring>

DeviceDescription SystemKeyboard()
{
    // The keyboard's object counts are zero; DeviceHasObject and ObjectFor judge its keys by scan
    // code instead.
    return {DeviceKind::Keyboard,
            GUID_SysKeyboard,
            GUID_SysKeyboard,
            DI8DEVTYPE_KEYBOARD | (DI8DEVTYPEKEYBOARD_PCENH << 8),
            "Keyboard",
            0,
            0,
            0};
}

DeviceDescription SystemMouse()
{
    // X, Y and the wheel; left, right, middle and the two side buttons.
    return {DeviceKind::Mouse,
            GUID_SysMouse,
            GUID_SysMouse,
            DI8DEVTYPE_MOUSE | (DI8DEVTYPEMOUSE_UNKNOWN << 8),
            "Mouse",
            3,
            5,
            0};
}

namespace {

GUID GuidFromBytes(const Uint8 (&bytes)[16])
{
    GUID guid;
    static_assert(sizeof(guid) == sizeof(bytes));
    // SDL's 16 raw GUID bytes are copied as they are; the assertion keeps the two sizes equal.
    std::memcpy(&guid, bytes, sizeof(guid));
    return guid;
}

DeviceDescription DescribeJoystick(int index)
{
    const SDL_JoystickGUID sdlGuid = SDL_JoystickGetDeviceGUID(index);
    // A device SDL knows as a game controller is described as a gamepad, any other as a joystick.
    const bool controller = SDL_IsGameController(index) == SDL_TRUE;
    const char* name = controller ? SDL_GameControllerNameForIndex(index) : SDL_JoystickNameForIndex(index);

    DeviceDescription device{DeviceKind::GameController,
                             {},
                             GuidFromBytes(sdlGuid.data),
                             controller ? DI8DEVTYPE_GAMEPAD | (DI8DEVTYPEGAMEPAD_STANDARD << 8)
                                        : DI8DEVTYPE_JOYSTICK | (DI8DEVTYPEJOYSTICK_STANDARD << 8),
                             name != nullptr ? name : "Joystick",
                             0,
                             0,
                             0};
    // Two controllers of one model share the product identifier; the
    // instance identifier tells them apart by their place in SDL's list.
    device.instanceGuid = device.productGuid;
    // Index 0 flips the low bit of Data1 and index 1 the second, so two pads of one model differ;
    // index + 1 is never zero, so an instance never equals its product identifier.
    device.instanceGuid.Data1 ^= static_cast<DWORD>(index + 1);

    // If the joystick cannot be opened its counts stay zero, and no axis, button or hat semantic
    // can map onto it.
    if (SDL_Joystick* joystick = SDL_JoystickOpen(index)) {
        device.axisCount = SDL_JoystickNumAxes(joystick);
        device.buttonCount = SDL_JoystickNumButtons(joystick);
        device.povCount = SDL_JoystickNumHats(joystick);
        SDL_JoystickClose(joystick);
    }
    return device;
}

}  // namespace

std::vector<DeviceDescription> DiscoverDevices()
{
    std::vector<DeviceDescription> devices{SystemKeyboard(), SystemMouse()};
    // Without the joystick subsystem, SDL's joystick list is not consulted and only the keyboard
    // and mouse are returned.
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0)
        return devices;
    const int joystickCount = SDL_NumJoysticks();
    for (int i = 0; i < joystickCount; ++i)
        devices.push_back(DescribeJoystick(i));
    return devices;
}
