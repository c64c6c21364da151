#include "platform/d3d9/d3d9_device_child.h"

#include "platform/d3d9/d3d9_device.h"

DeviceChild::DeviceChild(D3D9Device* device, bool resetBlocker) : owner(device), blocksReset(resetBlocker)
{
    owner->AddRef();
    if (blocksReset)
        owner->ResetBlockerCreated();
}

DeviceChild::~DeviceChild()
{
    if (blocksReset)
        owner->ResetBlockerDestroyed();
    // Last, because this may be what destroys the device.
    owner->Release();
}
