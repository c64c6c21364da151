// IDirect3DStateBlock9: a recorded subset of device state, with the values
// it last captured. Bound textures and buffers are held without references,
// as the device holds them.
#pragma once

#include "platform/d3d9/d3d9_device_child.h"
#include "platform/d3d9/d3d9_device_state.h"

class D3D9StateBlock final : public ComObject<IDirect3DStateBlock9>, public DeviceChild {
public:
    explicit D3D9StateBlock(D3D9Device* device);
    ~D3D9StateBlock() override;

    HRESULT Capture() override;
    HRESULT Apply() override;

    DeviceState& State() { return state; }
    StateMask& Mask() { return mask; }

private:
    DeviceState state;
    StateMask mask;
};
