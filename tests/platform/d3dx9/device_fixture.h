// The device the D3DX tests draw with: 256 x 256, with depth and stencil.
#pragma once

#include "device_test.h"
#include "platform/d3dx9/d3dx9.h"

inline constexpr UINT kTargetSize = 256;

class D3DXTest : public DeviceTest {
protected:
    D3DXTest() : DeviceTest({kTargetSize, kTargetSize, D3DFMT_D24S8}) {}
};
