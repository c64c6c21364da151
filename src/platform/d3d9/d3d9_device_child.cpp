#include "platform/d3d9/d3d9_device_child.h"

#include "platform/d3d9/d3d9_device.h"

DeviceChild::DeviceChild(D3D9Device* device, bool blocksReset) : device_(device), blocksReset_(blocksReset)
{
    device_->AddRef();
    if (blocksReset_)
        device_->ResetBlockerCreated();
}

DeviceChild::~DeviceChild()
{
    if (blocksReset_)
        device_->ResetBlockerDestroyed();
    // Last, because this may be what destroys the device.
    device_->Release();
}
