// A visible 256 x 256 window with a windowed Direct3D device for the tests that draw.
#pragma once

#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/d3d9/d3d9_test_hooks.h"
#include "platform/d3dx9/d3dx9.h"
#include "platform/win32/windows.h"

inline constexpr UINT kTargetSize = 256;

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = kClassName;
        RegisterClassA(&windowClass);
        window_ = CreateWindowExA(0, kClassName, "d3dx9 test", WS_POPUP | WS_VISIBLE, 0, 0, kTargetSize, kTargetSize,
                                  nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        direct3d_ = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(direct3d_, nullptr);
        D3DPRESENT_PARAMETERS& parameters = parameters_;
        parameters.BackBufferWidth = kTargetSize;
        parameters.BackBufferHeight = kTargetSize;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.hDeviceWindow = window_;
        parameters.Windowed = TRUE;
        parameters.EnableAutoDepthStencil = TRUE;
        parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
        parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        ASSERT_EQ(direct3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                                          D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device_),
                  D3D_OK);
    }

    void TearDown() override
    {
        if (device_ != nullptr) {
            EXPECT_EQ(device_->Release(), 0u) << "something still holds the device";
        }
        if (direct3d_ != nullptr) {
            direct3d_->Release();
        }
        if (window_ != nullptr) {
            DestroyWindow(window_);
        }
        UnregisterClassA(kClassName, nullptr);
    }

public:
    // The pixels of a whole render-target surface, row 0 at the top.
    std::vector<D3DCOLOR> ReadSurface(IDirect3DSurface9* surface)
    {
        D3DSURFACE_DESC desc{};
        surface->GetDesc(&desc);
        std::vector<D3DCOLOR> pixels;
        const RECT all{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
        EXPECT_EQ(D3D9TestReadPixels(device_, surface, all, &pixels), D3D_OK);
        pixels.resize(size_t{desc.Width} * desc.Height);
        return pixels;
    }

    std::vector<D3DCOLOR> ReadBackBuffer()
    {
        IDirect3DSurface9* backBuffer = nullptr;
        EXPECT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
        std::vector<D3DCOLOR> pixels = ReadSurface(backBuffer);
        backBuffer->Release();
        return pixels;
    }

protected:
    static constexpr const char* kClassName = "QuibD3DX9Test";
    HWND window_ = nullptr;
    D3DPRESENT_PARAMETERS parameters_{};
    IDirect3D9* direct3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
};

// Largest difference of the red, green and blue channels.
inline int ColourDistance(D3DCOLOR a, D3DCOLOR b)
{
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int difference = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        worst = std::max(worst, std::abs(difference));
    }
    return worst;
}

MATCHER_P2(NearColour, expected, tolerance, "")
{
    *result_listener << std::hex << "0x" << arg << " vs 0x" << expected;
    return ColourDistance(arg, expected) <= tolerance;
}
