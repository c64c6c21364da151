#include "d3d9_test_support.h"

#include <cstdio>
#include <cstdlib>

#include "platform/win32/native_window.h"
#include "platform/win32/windows.h"

namespace {

constexpr char kWindowClass[] = "D3D9 Test Window";

}  // namespace

TestWindow::TestWindow(int width, int height)
{
    static const bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassA(&windowClass) != 0;
    }();
    if (!registered)
        return;
    handle_ = CreateWindowExA(0, kWindowClass, "d3d9 test", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
    window_ = SdlWindowOf(handle_);
}

TestWindow::~TestWindow()
{
    if (handle_)
        DestroyWindow(handle_);
}

D3DPRESENT_PARAMETERS WindowedParameters(HWND window, UINT width, UINT height)
{
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window;
    params.Windowed = TRUE;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D16;
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return params;
}

void DeviceTest::SetUp()
{
    window = std::make_unique<TestWindow>(static_cast<int>(kSize), static_cast<int>(kSize));
    ASSERT_NE(window->Window(), nullptr);
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS params = WindowedParameters(window->Handle(), kSize, kSize);
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window->Handle(),
                                D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
              D3D_OK);
}

void DeviceTest::TearDown()
{
    if (device) {
        EXPECT_EQ(device->Release(), 0u) << "something still holds the device";
    }
    if (d3d) {
        EXPECT_EQ(d3d->Release(), 0u);
    }
    window.reset();
}

D3DCOLOR DeviceTest::SurfacePixel(IDirect3DSurface9* surface, int x, int y)
{
    std::vector<D3DCOLOR> pixels;
    const RECT rect{x, y, x + 1, y + 1};
    EXPECT_EQ(D3D9TestReadPixels(device, surface, rect, &pixels), D3D_OK);
    return pixels.empty() ? 0 : pixels[0];
}

D3DCOLOR DeviceTest::Pixel(int x, int y)
{
    IDirect3DSurface9* backBuffer = nullptr;
    EXPECT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    const D3DCOLOR colour = SurfacePixel(backBuffer, x, y);
    backBuffer->Release();
    return colour;
}

IDirect3DTexture9* MakeTexture(IDirect3DDevice9* device, UINT width, UINT height, const std::vector<D3DCOLOR>& texels)
{
    IDirect3DTexture9* texture = nullptr;
    if (device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr) != D3D_OK)
        return nullptr;
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
            static_cast<D3DCOLOR*>(locked.pBits)[y * (locked.Pitch / 4) + x] = texels[y * width + x];
    texture->UnlockRect(0);
    return texture;
}

::testing::AssertionResult ColourNear(D3DCOLOR actual, D3DCOLOR expected, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof(text), "0x%06X, expected 0x%06X", actual & 0xFFFFFF, expected & 0xFFFFFF);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}
