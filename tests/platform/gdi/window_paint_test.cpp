/*
 * Paints into X windows through the window and GDI layers and reads the result back from the X
 * server. A 2 × 2 four-colour bitmap registered as a program resource is loaded by name, selected
 * into a memory context and stretched onto a window context. SetUp maps a 220 × 150 host X window
 * and registers the bitmap; TearDown destroys the host and registers an empty resource set. The
 * window procedure reads its target size from globals and counts successful paints for the tests
 * to check.
 */
#include <gtest/gtest.h>

#include "platform/gdi/wingdi.h"
#include "platform/win32/windows.h"
#include "test_display.h"

// After gtest, whose names Xlib's macros would otherwise replace.
#include <X11/Xlib.h>
#include <unistd.h>
#include <X11/Xutil.h>

namespace {

// A 2 x 2 picture with one colour per quarter: stretching it shows where
// every source pixel lands.
constexpr COLORREF kQuarterColours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};

ProgramResources QuarterBitmap()
{
    ProgramResources resources;
    // One bitmap named QUARTERS, 2 × 2, with the values 0 to 3 listed alongside the four colours
    // in kQuarterColours order.
    resources.bitmaps.push_back(
        {"QUARTERS", 2, 2, {0, 1, 2, 3}, {std::begin(kQuarterColours), std::end(kQuarterColours)}});
    return resources;
}

// These are globals because the window procedure has no other channel here to get the size or
// report back.
int paintWidth = 0, paintHeight = 0;
int paintsDone = 0;

// The preview's paint: the bitmap stretched over the size taken at start.
LRESULT CALLBACK PaintBitmapProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC windowDc = BeginPaint(window, &paint);
    HDC memoryDc = CreateCompatibleDC(windowDc);
    // Loads and frees the bitmap on every paint, so each WM_PAINT stands alone.
    HBITMAP bitmap = LoadBitmapA(nullptr, "QUARTERS");
    BITMAP info{};
    GetObjectA(bitmap, sizeof(info), &info);
    HGDIOBJ old = SelectObject(memoryDc, bitmap);
    // A paint counts only when the blit succeeds.
    if (StretchBlt(windowDc, 0, 0, paintWidth, paintHeight, memoryDc, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY))
        ++paintsDone;
    SelectObject(memoryDc, old);
    DeleteDC(memoryDc);
    DeleteObject(bitmap);
    EndPaint(window, &paint);
    return 0;
}

class WindowPaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = TestDisplay();
        ASSERT_NE(display, nullptr);
        host = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 220, 150, 0, 0,
                                   BlackPixel(display, DefaultScreen(display)));
        XMapWindow(display, host);
        // XSync makes the host exist on the server before it is used as a parent.
        XSync(display, False);
        RegisterProgramResources(QuarterBitmap());
        paintsDone = 0;
    }
    void TearDown() override
    {
        XDestroyWindow(display, host);
        XSync(display, False);
        // Empty resources drop QUARTERS so no later test sees this bitmap.
        RegisterProgramResources({});
    }

    // The colour X shows at (x, y) of a window, as RGB().
    COLORREF PixelOf(Window window, int x, int y)
    {
        // Reads a 1 × 1 image at (x, y); on failure, CLR_INVALID makes the comparison fail.
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return CLR_INVALID;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        // Takes the pixel as 0x00RRGGBB and rebuilds it with RGB(), which stores red in the low
        // byte.
        return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    }

    Display* display = nullptr;
    Window host = 0;
};

TEST_F(WindowPaintTest, StretchesTheBitmapOverAChildOfAForeignWindow)
{
    WNDCLASSA windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = PaintBitmapProc;
    windowClass.lpszClassName = "GdiPaintTest";
    ASSERT_NE(RegisterClassA(&windowClass), 0);

    paintWidth = 220, paintHeight = 150;
    HWND child = CreateWindowExA(0, "GdiPaintTest", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                                 paintWidth, paintHeight, reinterpret_cast<HWND>(host), nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    ShowWindow(child, SW_SHOW);
    // UpdateWindow delivers WM_PAINT before returning, so a paint must already be counted.
    UpdateWindow(child);
    ASSERT_GE(paintsDone, 1);

    // Read back through the host: the child covers it.
    XSync(display, False);
    struct Probe {
        int x, y;
        COLORREF colour;
    };
    // Each quarter of 220 × 150 is 110 × 75, so (109, 74) is the last pixel of the top-left
    // quarter and (110, 75) the first of the bottom-right.
    const Probe probes[] = {{5, 5, kQuarterColours[0]},    {214, 5, kQuarterColours[1]},
                            {5, 144, kQuarterColours[2]},  {214, 144, kQuarterColours[3]},
                            {109, 74, kQuarterColours[0]}, {110, 75, kQuarterColours[3]}};
    for (const Probe& p : probes)
        EXPECT_EQ(PixelOf(host, p.x, p.y), p.colour) << p.x << "," << p.y;

    DestroyWindow(child);
    UnregisterClassA("GdiPaintTest", nullptr);
}

TEST_F(WindowPaintTest, PaintingAVanishedWindowFailsQuietly)
{
    const Window doomed = XCreateSimpleWindow(display, host, 0, 0, 50, 50, 0, 0, 0);
    XMapWindow(display, doomed);
    XSync(display, False);
    HWND window = reinterpret_cast<HWND>(doomed);
    // GetDC takes a raw X window id as its HWND.
    HDC windowDc = GetDC(window);
    ASSERT_NE(windowDc, nullptr);
    HDC memoryDc = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = LoadBitmapA(nullptr, "QUARTERS");
    HGDIOBJ old = SelectObject(memoryDc, bitmap);

    EXPECT_TRUE(StretchBlt(windowDc, 0, 0, 50, 50, memoryDc, 0, 0, 2, 2, SRCCOPY));
    // Stretching 2 × 2 over 50 × 50 gives 25-pixel quarters, so (40, 40) falls in the bottom-right
    // one.
    EXPECT_EQ(PixelOf(doomed, 40, 40), kQuarterColours[3]);
    XDestroyWindow(display, doomed);
    XSync(display, False);
    // The same context now names a destroyed window, and the blit returns FALSE.
    EXPECT_FALSE(StretchBlt(windowDc, 0, 0, 50, 50, memoryDc, 0, 0, 2, 2, SRCCOPY));

    SelectObject(memoryDc, old);
    DeleteObject(bitmap);
    DeleteDC(memoryDc);
    EXPECT_EQ(ReleaseDC(window, windowDc), 1);
}

TEST_F(WindowPaintTest, BitmapsLoadByNameOnly)
{
    HBITMAP bitmap = LoadBitmapA(nullptr, "QUARTERS");
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    ASSERT_EQ(GetObjectA(bitmap, sizeof(info), &info), static_cast<int>(sizeof(info)));
    EXPECT_EQ(info.bmWidth, 2);
    EXPECT_EQ(info.bmHeight, 2);
    // A loaded bitmap reports 8 bits per pixel and no pixel pointer, unlike a DIB section.
    EXPECT_EQ(info.bmBitsPixel, 8);
    EXPECT_EQ(info.bmBits, nullptr);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(LoadBitmapA(nullptr, "NO_SUCH_BITMAP"), nullptr);
    // GetDC without a window returns null.
    EXPECT_EQ(GetDC(nullptr), nullptr);
}

}  // namespace
