/*
 * Opens an X display, maps a 300 by 200 host window as a separate client, and registers a
 * two-pixel bitmap resource. It then checks that OpenPreviewWindow attaches to that window by its
 * id, takes its size, paints the bitmap stretched across it, and posts a quit once the host window
 * is destroyed. An id that names no window must open nothing.
 */
#include "shell/preview_window.h"

#include "framework/app_shell.h"
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <chrono>

// Xlib's macros after gtest, which uses some of their names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// A host window of another client, as the screensaver dialog would own.
class PreviewWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = XOpenDisplay(nullptr);
        ASSERT_NE(host, nullptr);
        hostWindow = XCreateSimpleWindow(host, DefaultRootWindow(host), 10, 10, 300, 200, 0, 0,
                                         WhitePixel(host, DefaultScreen(host)));
        XMapWindow(host, hostWindow);
        // XSync makes the window exist on the server before the preview looks it up by id.
        XSync(host, False);

        // Two columns: red on the left, blue on the right.
        BitmapResource bitmap{"IDB_SMALLWND", 2, 1, {0, 1}, {RGB(255, 0, 0), RGB(0, 0, 255)}};
        ProgramResources resources;
        resources.bitmaps.push_back(bitmap);
        RegisterProgramResources(resources);
    }
    void TearDown() override
    {
        if (hostWindow != 0)
            XDestroyWindow(host, hostWindow);
        XCloseDisplay(host);
        // Unregistering the window class and clearing the resources leaves nothing behind for the
        // next test.
        UnregisterClassA(windowClassName, GetModuleHandleA(nullptr));
        RegisterProgramResources({});
    }

    // Serves messages until a quit arrives or the time is up.
    bool PumpUntilQuit(std::chrono::milliseconds limit)
    {
        auto end = std::chrono::steady_clock::now() + limit;
        MSG msg;
        // Polls rather than blocks, sleeping 10 ms between passes, so the time limit is checked
        // even when no message arrives.
        while (std::chrono::steady_clock::now() < end) {
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT)
                    return true;
                DispatchMessageA(&msg);
            }
            Sleep(10);
        }
        return false;
    }

    unsigned long PixelAt(int x, int y)
    {
        XSync(host, False);
        XImage* image = XGetImage(host, hostWindow, x, y, 1, 1, AllPlanes, ZPixmap);
        // Only the low 24 bits are kept, so the result compares as a 0xRRGGBB value.
        unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    }

    Display* host = nullptr;
    Window hostWindow = 0;
};

TEST_F(PreviewWindowTest, PaintsTheBitmapStretchedOverTheHost)
{
    parentWindow = reinterpret_cast<HWND>(static_cast<intptr_t>(hostWindow));
    ASSERT_TRUE(OpenPreviewWindow(GetModuleHandleA(nullptr), SW_SHOWNORMAL));
    EXPECT_EQ(previewWidth, 300);
    EXPECT_EQ(previewHeight, 200);
    PumpUntilQuit(std::chrono::milliseconds(300));

    // Two columns stretched over 300 pixels make x below 150 red and above it blue; the sampled
    // points stay clear of the boundary.
    EXPECT_EQ(PixelAt(5, 5), 0xFF0000u);
    EXPECT_EQ(PixelAt(145, 195), 0xFF0000u);
    EXPECT_EQ(PixelAt(155, 5), 0x0000FFu);
    EXPECT_EQ(PixelAt(295, 195), 0x0000FFu);

    // The host closing its window ends the preview.
    XDestroyWindow(host, hostWindow);
    XSync(host, False);
    hostWindow = 0;
    EXPECT_TRUE(PumpUntilQuit(std::chrono::seconds(5)));
}

TEST_F(PreviewWindowTest, WindowIdThatIsNoWindowOpensNothing)
{
    parentWindow = reinterpret_cast<HWND>(static_cast<intptr_t>(0x7FFFFF0));
    EXPECT_FALSE(OpenPreviewWindow(GetModuleHandleA(nullptr), SW_SHOWNORMAL));
}

}  // namespace
