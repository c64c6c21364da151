// The font drawn by the real device into a real window, read back.
#include "framework/texture_font.h"

#include "platform/d3d9/d3d9_test_hooks.h"
#include "platform/win32/windows.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

LRESULT CALLBACK PlainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class TextureFontScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = PlainWindowProc;
        windowClass.lpszClassName = "TextureFontScreenTest";
        RegisterClassA(&windowClass);
        window = CreateWindowExA(0, "TextureFontScreenTest", "font", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 120,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        RECT client;
        GetClientRect(window, &client);
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = static_cast<UINT>(client.right);
        params.BackBufferHeight = static_cast<UINT>(client.bottom);
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.BackBufferCount = 1;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.hDeviceWindow = window;
        params.Windowed = TRUE;
        params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device),
                  D3D_OK);
    }
    void TearDown() override
    {
        if (device != nullptr)
            device->Release();
        if (d3d != nullptr)
            d3d->Release();
        if (window != nullptr)
            DestroyWindow(window);
        UnregisterClassA("TextureFontScreenTest", nullptr);
    }

    HWND window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

TEST_F(TextureFontScreenTest, YellowTextLandsAtTheTopLeft)
{
    TextureFont font("Arial", 12, FONT_BOLD);
    ASSERT_EQ(font.CreateDeviceObjects(device), S_OK);
    ASSERT_EQ(font.AcquireVolatileObjects(), S_OK);

    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    ASSERT_EQ(font.DrawString(2.0f, 0.0f, 0xFFFFFF00, "59.94 fps (1280x1024)"), S_OK);
    device->EndScene();

    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    D3DSURFACE_DESC desc{};
    backBuffer->GetDesc(&desc);
    std::vector<D3DCOLOR> pixels;
    RECT all{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
    ASSERT_EQ(D3D9TestReadPixels(device, backBuffer, all, &pixels), D3D_OK);
    backBuffer->Release();

    int yellow = 0, strayOutside = 0, left = 1000, right = -1, bottom = -1;
    for (UINT y = 0; y < desc.Height; ++y) {
        for (UINT x = 0; x < desc.Width; ++x) {
            D3DCOLOR c = pixels[y * desc.Width + x] & 0xFFFFFF;
            if (c == 0)
                continue;
            // Glyph edges blend yellow into black: red equals green, no blue.
            int red = c >> 16 & 0xFF, green = c >> 8 & 0xFF, blue = c & 0xFF;
            if (blue > 0x10 || std::abs(red - green) > 0x10) {
                ++strayOutside;
                continue;
            }
            ++yellow;
            left = std::min(left, static_cast<int>(x));
            right = std::max(right, static_cast<int>(x));
            bottom = std::max(bottom, static_cast<int>(y));
        }
    }
    EXPECT_EQ(strayOutside, 0) << "only the text's colour is drawn";
    EXPECT_GT(yellow, 150);
    EXPECT_GE(left, 2);
    EXPECT_LE(left, 5);
    EXPECT_GT(right, 100) << "21 characters of a 12-point face";
    EXPECT_LT(right, 220);
    EXPECT_LT(bottom, 20);

    font.ReleaseVolatileObjects();
    font.DestroyDeviceObjects();
}

}  // namespace
