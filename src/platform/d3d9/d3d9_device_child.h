// What every object a device creates shares: a real reference count, a
// reference on its device for as long as it lives, and, for default-pool
// objects, a place in the count that Reset checks.
#pragma once

#include "platform/d3d9/d3d9.h"

class D3D9Device;

class DeviceChild {
public:
    D3D9Device* Device() const { return device_; }

protected:
    // `blocksReset`: the object must be released before the device can be reset.
    DeviceChild(D3D9Device* device, bool blocksReset);
    virtual ~DeviceChild();
    DeviceChild(const DeviceChild&) = delete;
    DeviceChild& operator=(const DeviceChild&) = delete;

    ULONG AddRefChild() { return ++references_; }
    // Deletes the object when the count reaches zero; returns the count left.
    ULONG ReleaseChild();

private:
    D3D9Device* device_;
    bool blocksReset_;
    ULONG references_ = 1;
};
