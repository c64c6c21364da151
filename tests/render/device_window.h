// The device the render tests draw with (depth with stencil, software vertex
// processing), the application on it, and the channels of a colour for the
// tests that weigh them against each other.
#pragma once

#include <gtest/gtest.h>

#include "render/saver_app.h"
#include "test_device.h"

class DeviceWindow : public TestDevice {
public:
    DeviceWindow(UINT width, UINT height)
        : TestDevice({width, height, D3DFMT_D24S8, D3DCREATE_SOFTWARE_VERTEXPROCESSING})
    {}
};

// A SaverApp given a real device as the framework gives it one; whatever the
// test made on it is released at the end.
class SaverAppOnDevice : public testing::Test {
protected:
    SaverAppOnDevice(UINT width, UINT height) : window(width, height) {}

    void SetUp() override
    {
        ASSERT_NE(window.device, nullptr);
        app.device = window.device;
        app.window = window.window;
        app.caps = window.caps;
        app.backBufferDesc = window.backBuffer;
    }
    void TearDown() override
    {
        app.ReleaseVolatileObjects();
        app.DestroyDeviceObjects();
        app.device = nullptr;
    }

    DeviceWindow window;
    SaverApp app;
};

struct Pixel {
    int r, g, b;
};

inline Pixel PixelOf(D3DCOLOR colour)
{
    return {int((colour >> 16) & 0xFF), int((colour >> 8) & 0xFF), int(colour & 0xFF)};
}
