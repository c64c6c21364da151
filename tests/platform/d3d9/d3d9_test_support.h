// Shared pieces of the Direct3D tests: a window to render into, a device on
// it, reading pixels back and comparing colours with a tolerance.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_test_hooks.h"

struct SDL_Window;

// A borderless top-level window made by the window layer, and the SDL window
// behind it that the device renders into.
class TestWindow {
public:
    TestWindow(int width, int height);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Handle() const { return handle_; }
    SDL_Window* Window() const { return window_; }

private:
    SDL_Window* window_ = nullptr;
    HWND handle_ = nullptr;
};

D3DPRESENT_PARAMETERS WindowedParameters(HWND window, UINT width, UINT height);

// A windowed 128 x 128 device with a 16-bit depth buffer and immediate presents.
class DeviceTest : public ::testing::Test {
protected:
    static constexpr UINT kSize = 128;

    void SetUp() override;
    void TearDown() override;

    // The back buffer's pixel at (x, y), row 0 at the top.
    D3DCOLOR Pixel(int x, int y);
    D3DCOLOR SurfacePixel(IDirect3DSurface9* surface, int x, int y);

    std::unique_ptr<TestWindow> window;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

// Texel of an A8R8G8B8 texture filled from `texels` (rows top first).
IDirect3DTexture9* MakeTexture(IDirect3DDevice9* device, UINT width, UINT height, const std::vector<D3DCOLOR>& texels);

::testing::AssertionResult ColourNear(D3DCOLOR actual, D3DCOLOR expected, int tolerance = 2);
#define EXPECT_COLOUR(actual, expected) EXPECT_TRUE(ColourNear((actual), (expected)))
