// The devices the display and SDL2 offer: the system keyboard and mouse
// (always there with a display session) and every joystick or game
// controller SDL2's joystick subsystem finds.
#pragma once

#include <vector>

#include "platform/dinput8/device_description.h"

DeviceDescription SystemKeyboard();
DeviceDescription SystemMouse();

// The joystick subsystem must be initialised; without it only the keyboard
// and the mouse are found.
std::vector<DeviceDescription> DiscoverDevices();
