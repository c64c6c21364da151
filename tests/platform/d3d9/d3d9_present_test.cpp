// What Present shows in the window: the back buffer upright, with clear
// rectangles, viewports and culling meaning what they mean on Direct3D's
// screen, whether the back buffer is drawn in the window's own buffers (same
// size) or in a renderbuffer stretched into the window (another size).
#include "d3d9_test_support.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr UINT kWindowSize = 128;  // DeviceTest's window

// What the X server shows at (x, y) of the window.
D3DCOLOR WindowPixel(HWND window, int x, int y)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 0;
    D3DCOLOR colour = 0;
    XImage* image =
        XGetImage(display, static_cast<::Window>(reinterpret_cast<uintptr_t>(window)), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image != nullptr) {
        colour = 0xFF000000u | static_cast<D3DCOLOR>(XGetPixel(image, 0, 0) & 0xFFFFFF);
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return colour;
}

class PresentTest : public DeviceTest, public ::testing::WithParamInterface<UINT> {};

TEST_P(PresentTest, WindowShowsTheBackBufferUpright)
{
    const UINT size = GetParam();
    D3DPRESENT_PARAMETERS params = WindowedParameters(window, {.width = size, .height = size});
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);

    // Upper half red, lower half blue, and the lower left quarter green: a
    // quad clockwise on screen (it survives the default culling) in a viewport.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlue, 1.0f, 0);
    const D3DRECT upper{0, 0, static_cast<LONG>(size), static_cast<LONG>(size / 2)};
    device->Clear(1, &upper, D3DCLEAR_TARGET, kRed, 1.0f, 0);
    const D3DVIEWPORT9 lowerLeft{0, size / 2, size / 2, size / 2, 0.0f, 1.0f};
    device->SetViewport(&lowerLeft);
    const ColourVertex quad[4] = {
        {-1, -1, 0.5f, kGreen}, {-1, 1, 0.5f, kGreen}, {1, -1, 0.5f, kGreen}, {1, 1, 0.5f, kGreen}};
    device->SetFVF(kColourFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColourVertex)), D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    // The window keeps its size whatever the back buffer's.
    const HWND handle = window;
    const int quarter = static_cast<int>(kWindowSize) / 4;
    EXPECT_COLOUR(WindowPixel(handle, quarter, quarter), kRed);
    EXPECT_COLOUR(WindowPixel(handle, 3 * quarter, quarter), kRed);
    EXPECT_COLOUR(WindowPixel(handle, quarter, 3 * quarter), kGreen);
    EXPECT_COLOUR(WindowPixel(handle, 3 * quarter, 3 * quarter), kBlue);
}

INSTANTIATE_TEST_SUITE_P(BackBufferSizes, PresentTest, ::testing::Values(kWindowSize, kWindowSize / 2),
                         [](const ::testing::TestParamInfo<UINT>& paramInfo) {
                             return paramInfo.param == kWindowSize ? "InTheWindow" : "StretchedIntoTheWindow";
                         });

}  // namespace
