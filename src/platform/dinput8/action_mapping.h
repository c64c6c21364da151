// Mapping a format's actions onto one device's objects: device-class
// semantics (keyboard keys, mouse axes and buttons) onto their own device,
// the format genre's axes, buttons and hats onto mice and game controllers.
#pragma once

#include "platform/dinput8/device_description.h"

// DI_OK for a well-formed format, else DIERR_INVALIDPARAM.
HRESULT CheckActionFormat(const DIACTIONFORMATA* format);

struct MappingOutcome {
    int mappedCount;
    DWORD priorityFlags;  // DIEDBS_MAPPEDPRI1 / DIEDBS_MAPPEDPRI2
};

// What MapActions would map, without touching the format.
MappingOutcome PreviewMapping(const DeviceDescription& device, const DIACTIONFORMATA& format);

// Writes guidInstance, dwObjID and dwHow of every action for this device;
// actions it cannot serve are left unmapped. buildFlags are the DIDBAM_ flags.
MappingOutcome MapActions(const DeviceDescription& device, DIACTIONFORMATA& format, DWORD buildFlags);

// True when every action mapped to this device names an object it has.
bool MappingFitsDevice(const DeviceDescription& device, const DIACTIONFORMATA& format);
