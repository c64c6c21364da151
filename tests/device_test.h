// The drawing tests' fixture and their one colour comparison, in the style of
// Wine's d3d9 visual tests: large saturated shapes, interior pixels read back,
// each channel within a tolerance.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/debug_log.h"
#include "test_device.h"

// A call's result and, when it failed, the name of the refusal it gave; taken
// right after the call, so that a table of calls can say which check each met.
struct CallOutcome {
    HRESULT result;
    std::string refusal;
};

inline CallOutcome OutcomeOf(HRESULT result)
{
    return {result, result < 0 ? std::string(LastRefusal()) : std::string()};
}

// Red, green and blue each within `tolerance` of `expected`; alpha is not compared.
inline ::testing::AssertionResult ColourNear(D3DCOLOR actual, D3DCOLOR expected, int tolerance = 2)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            char text[80];
            std::snprintf(text, sizeof(text), "0x%06X, expected 0x%06X within %d", actual & 0xFFFFFF,
                          expected & 0xFFFFFF, tolerance);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}
#define EXPECT_COLOUR(actual, expected) EXPECT_TRUE(ColourNear((actual), (expected)))

// A test with a device made from `options`; it fails at once without one, and
// at the end when anything still holds the device.
class DeviceTest : public ::testing::Test {
protected:
    explicit DeviceTest(const DeviceOptions& chosen = {}) : options(chosen) {}

    void SetUp() override
    {
        test = std::make_unique<TestDevice>(options);
        ASSERT_NE(test->window, nullptr);
        ASSERT_NE(test->d3d, nullptr);
        ASSERT_NE(test->device, nullptr);
        window = test->window;
        d3d = test->d3d;
        device = test->device;
    }

    void TearDown() override
    {
        if (test && test->device != nullptr) {
            EXPECT_EQ(test->device->Release(), 0u) << "something still holds the device";
            test->device = nullptr;
        }
        if (test && test->d3d != nullptr) {
            EXPECT_EQ(test->d3d->Release(), 0u);
            test->d3d = nullptr;
        }
        test.reset();
    }

public:
    std::vector<D3DCOLOR> ReadSurface(IDirect3DSurface9* surface)
    {
        std::vector<D3DCOLOR> pixels;
        EXPECT_EQ(test->ReadSurface(surface, &pixels), D3D_OK);
        return pixels;
    }

    std::vector<D3DCOLOR> ReadBackBuffer()
    {
        IDirect3DSurface9* backBuffer = nullptr;
        EXPECT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
        std::vector<D3DCOLOR> pixels = ReadSurface(backBuffer);
        backBuffer->Release();
        return pixels;
    }

    // One pixel of a render-target surface, row 0 at the top.
    D3DCOLOR SurfacePixel(IDirect3DSurface9* surface, int x, int y)
    {
        std::vector<D3DCOLOR> pixels;
        const RECT rect{x, y, x + 1, y + 1};
        EXPECT_EQ(D3D9TestReadPixels(device, surface, rect, &pixels), D3D_OK);
        return pixels.empty() ? 0 : pixels[0];
    }

    D3DCOLOR Pixel(int x, int y)
    {
        IDirect3DSurface9* backBuffer = nullptr;
        EXPECT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
        const D3DCOLOR colour = SurfacePixel(backBuffer, x, y);
        backBuffer->Release();
        return colour;
    }

protected:
    const DeviceOptions options;
    std::unique_ptr<TestDevice> test;
    HWND window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};
