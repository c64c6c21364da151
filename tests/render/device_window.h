// A real window with a real device on it (OpenGL under the X display), and
// pixel helpers for what it draws.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_test_hooks.h"
#include "platform/win32/windows.h"

#include <gtest/gtest.h>

#include <vector>

class DeviceWindow {
public:
    DeviceWindow(UINT width, UINT height)
    {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = className;
        RegisterClassA(&windowClass);
        window = CreateWindowExA(0, className, "render test", WS_POPUP | WS_VISIBLE, 0, 0, int(width), int(height),
                                 nullptr, nullptr, nullptr, nullptr);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        if (window == nullptr || d3d == nullptr)
            return;
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = width;
        params.BackBufferHeight = height;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.BackBufferCount = 1;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.hDeviceWindow = window;
        params.Windowed = TRUE;
        params.EnableAutoDepthStencil = TRUE;
        params.AutoDepthStencilFormat = D3DFMT_D24S8;
        params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                          &device);
        if (device != nullptr)
            device->GetDeviceCaps(&caps);
        backBuffer.Format = D3DFMT_X8R8G8B8;
        backBuffer.Width = width;
        backBuffer.Height = height;
    }
    ~DeviceWindow()
    {
        if (device != nullptr)
            device->Release();
        if (d3d != nullptr)
            d3d->Release();
        if (window != nullptr)
            DestroyWindow(window);
        UnregisterClassA(className, nullptr);
    }
    DeviceWindow(const DeviceWindow&) = delete;
    DeviceWindow& operator=(const DeviceWindow&) = delete;

    // The back buffer, row 0 at the top.
    std::vector<D3DCOLOR> ReadBackBuffer()
    {
        std::vector<D3DCOLOR> pixels;
        IDirect3DSurface9* surface = nullptr;
        if (SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface))) {
            RECT all{0, 0, LONG(backBuffer.Width), LONG(backBuffer.Height)};
            D3D9TestReadPixels(device, surface, all, &pixels);
            surface->Release();
        }
        return pixels;
    }

    static constexpr const char* className = "quib render test";
    HWND window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DCAPS9 caps{};
    D3DSURFACE_DESC backBuffer{};
};

struct Rgb {
    int r, g, b;
};

inline Rgb RgbOf(D3DCOLOR colour)
{
    return {int((colour >> 16) & 0xFF), int((colour >> 8) & 0xFF), int(colour & 0xFF)};
}
