// What every object a device creates shares besides its reference count
// (ComObject): a reference on its device for as long as it lives, and, for
// default-pool objects, a place in the count that Reset checks.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/win32/com_object.h"

class D3D9Device;

class DeviceChild {
public:
    D3D9Device* Device() const { return owner; }

protected:
    // `resetBlocker`: the object must be released before the device can be reset.
    DeviceChild(D3D9Device* device, bool resetBlocker);
    virtual ~DeviceChild();
    DeviceChild(const DeviceChild&) = delete;
    DeviceChild& operator=(const DeviceChild&) = delete;

private:
    D3D9Device* owner;
    bool blocksReset;
};
