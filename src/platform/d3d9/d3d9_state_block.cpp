#include "platform/d3d9/d3d9_state_block.h"

#include "platform/d3d9/d3d9_device.h"

D3D9StateBlock::D3D9StateBlock(D3D9Device* device) : DeviceChild(device, true)
{
    SetDefaultDeviceState(&state, false, 0, 0);
    device->Track(this);
}

D3D9StateBlock::~D3D9StateBlock()
{
    Device()->Untrack(this);
}

HRESULT D3D9StateBlock::Capture()
{
    return Device()->CaptureInto(this);
}

HRESULT D3D9StateBlock::Apply()
{
    return Device()->ApplyFrom(this);
}
