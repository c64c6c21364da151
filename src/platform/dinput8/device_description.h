// What the input layer knows of one device: enough to name it and to map
// actions onto its objects.
#pragma once

#include <string>

#include "platform/dinput8/dinput.h"

enum class DeviceKind { Keyboard, Mouse, GameController };

struct DeviceDescription {
    DeviceKind kind;
    GUID instanceGuid;
    GUID productGuid;
    DWORD devType;
    std::string name;
    int axisCount;
    int buttonCount;
    int povCount;
};
