// The device the render tests draw with (depth with stencil, software vertex
// processing), and the channels of a colour for the tests that weigh them
// against each other.
#pragma once

#include "test_device.h"

class DeviceWindow : public TestDevice {
public:
    DeviceWindow(UINT width, UINT height)
        : TestDevice({width, height, D3DFMT_D24S8, D3DCREATE_SOFTWARE_VERTEXPROCESSING})
    {}
};

struct Rgb {
    int r, g, b;
};

inline Rgb RgbOf(D3DCOLOR colour)
{
    return {int((colour >> 16) & 0xFF), int((colour >> 8) & 0xFF), int(colour & 0xFF)};
}
