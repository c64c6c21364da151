// A window with a windowed Direct3D 9 device on it, for the tests and the
// benchmark that draw: the window, its present parameters and the device, with
// the few options they differ in spelled out.
#pragma once

#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_test_hooks.h"
#include "platform/win32/windows.h"

struct DeviceOptions {
    UINT width = 128;
    UINT height = 128;
    D3DFORMAT depthFormat = D3DFMT_D16;  // D3DFMT_UNKNOWN: no depth buffer
    DWORD vertexProcessing = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    UINT presentInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
};

// A visible borderless top-level window of the window layer.
class TestWindow {
public:
    TestWindow(UINT width, UINT height)
    {
        static const char* const className = [] {
            WNDCLASSA windowClass{};
            windowClass.lpfnWndProc = DefWindowProcA;
            windowClass.lpszClassName = "Quib Test Window";
            RegisterClassA(&windowClass);
            return windowClass.lpszClassName;
        }();
        handle = CreateWindowExA(0, className, "quib test", WS_POPUP | WS_VISIBLE, 0, 0, static_cast<int>(width),
                                 static_cast<int>(height), nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    ~TestWindow()
    {
        if (handle != nullptr)
            DestroyWindow(handle);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Handle() const { return handle; }

private:
    HWND handle = nullptr;
};

inline D3DPRESENT_PARAMETERS WindowedParameters(HWND window, const DeviceOptions& options)
{
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = options.width;
    params.BackBufferHeight = options.height;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window;
    params.Windowed = TRUE;
    params.EnableAutoDepthStencil = options.depthFormat != D3DFMT_UNKNOWN;
    params.AutoDepthStencilFormat = options.depthFormat;
    params.PresentationInterval = options.presentInterval;
    return params;
}

// The window and a HAL device on it; `device` stays null when the device
// cannot be made. The destructor releases what is left.
class TestDevice {
public:
    explicit TestDevice(const DeviceOptions& options = {}) : windowOwner(options.width, options.height)
    {
        window = windowOwner.Handle();
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        if (window == nullptr || d3d == nullptr)
            return;
        params = WindowedParameters(window, options);
        if (d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, options.vertexProcessing, &params, &device) !=
            D3D_OK) {
            device = nullptr;
            return;
        }
        device->GetDeviceCaps(&caps);
        backBuffer.Format = params.BackBufferFormat;
        backBuffer.Width = params.BackBufferWidth;
        backBuffer.Height = params.BackBufferHeight;
    }
    ~TestDevice()
    {
        if (device != nullptr)
            device->Release();
        if (d3d != nullptr)
            d3d->Release();
    }
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    // The pixels of a whole render-target surface, row 0 at the top (black
    // where they cannot be read).
    HRESULT ReadSurface(IDirect3DSurface9* surface, std::vector<D3DCOLOR>* pixels) const
    {
        D3DSURFACE_DESC desc{};
        surface->GetDesc(&desc);
        const RECT all{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
        const HRESULT result = D3D9TestReadPixels(device, surface, all, pixels);
        pixels->resize(size_t{desc.Width} * desc.Height);
        return result;
    }

    // The back buffer, row 0 at the top; empty where it cannot be read.
    std::vector<D3DCOLOR> ReadBackBuffer() const
    {
        std::vector<D3DCOLOR> pixels;
        IDirect3DSurface9* surface = nullptr;
        if (device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface) == D3D_OK) {
            if (ReadSurface(surface, &pixels) != D3D_OK)
                pixels.clear();
            surface->Release();
        }
        return pixels;
    }

    HWND window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS params{};
    D3DCAPS9 caps{};
    D3DSURFACE_DESC backBuffer{};

private:
    TestWindow windowOwner;
};
