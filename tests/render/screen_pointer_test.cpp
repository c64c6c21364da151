// The step's pointer on the real display: strokes sent as a person would make
// them add up to the readings, exactly as when the pointer was moved back to
// the centre and read, and the pointer itself is never moved.
#include "render/screen_pointer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

namespace {

using namespace std::chrono_literals;

void Xdotool(const std::string& args)
{
    ASSERT_EQ(std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()), 0);
}

void PumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Where the window last saw the pointer, in its own coordinates.
std::pair<int, int> lastMove;

LRESULT CALLBACK NoteMoves(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOUSEMOVE)
        lastMove = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return DefWindowProcA(window, message, wParam, lParam);
}

std::pair<int, int> RealPointer()
{
    POINT point{};
    GetCursorPos(&point);
    return {point.x, point.y};
}

class ScreenPointerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = NoteMoves;
        windowClass.lpszClassName = "ScreenPointerTestWindow";
        RegisterClassA(&windowClass);
        window = CreateWindowExA(0, windowClass.lpszClassName, "pointer", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        for (auto end = std::chrono::steady_clock::now() + 5s;
             GetForegroundWindow() != window && std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(20ms))
            PumpMessages();
        shell.window = window;
        shell.backBufferDesc.Width = 1280;
        shell.backBufferDesc.Height = 1024;
    }
    void TearDown() override
    {
        pointer.Release();
        DestroyWindow(window);
        PumpMessages();
    }

    // Reads until the step's cursor reaches the point (the strokes arrive as
    // events); the last reading otherwise.
    std::pair<int, int> ReadUntil(std::pair<int, int> expected)
    {
        std::pair<int, int> read;
        for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(20ms)) {
            PumpMessages();
            pointer.ReadCursor(&read.first, &read.second);
            if (read == expected)
                break;
        }
        return read;
    }

    HWND window = nullptr;
    AppShell shell;
    ScreenPointer pointer{shell};
};

struct ScreenCase {
    const char* name;
    bool windowed;
};

TEST_F(ScreenPointerTest, StrokesAddUpFromTheCentreAndThePointerStaysWhereTheyLeaveIt)
{
    for (const ScreenCase& c : {ScreenCase{"full screen", false}, ScreenCase{"windowed", true}}) {
        SCOPED_TRACE(c.name);
        shell.windowed = c.windowed;
        Xdotool("mousemove --sync 200 150");
        // A window sees the move before the step places its cursor again.
        for (auto end = std::chrono::steady_clock::now() + 5s;
             c.windowed && lastMove != std::make_pair(200, 150) && std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(20ms))
            PumpMessages();
        pointer.MoveCursor(640, 512);  // the centre of the back buffer, as the device start places it
        EXPECT_EQ(RealPointer(), std::make_pair(200, 150)) << "placing the step's cursor moves no pointer";

        Xdotool("mousemove_relative 30 0");
        Xdotool("mousemove_relative -- -12 7");
        Xdotool("mousemove_relative 5 5");
        EXPECT_EQ(ReadUntil({640 + 23, 512 + 12}), std::make_pair(663, 524)) << "the sum of the strokes";
        EXPECT_EQ(RealPointer(), std::make_pair(200 + 23, 150 + 12));

        // Each step places the cursor at the centre again: only later strokes count.
        pointer.MoveCursor(640, 512);
        Xdotool("mousemove_relative -- -40 -3");
        EXPECT_EQ(ReadUntil({600, 509}), std::make_pair(600, 509));
        EXPECT_EQ(RealPointer(), std::make_pair(200 + 23 - 40, 150 + 12 - 3));

        // Once released, the pointer can be put back where it was.
        pointer.Release();
        SetCursorPos(321, 123);
        EXPECT_EQ(RealPointer(), std::make_pair(321, 123));
    }

    // A window's pointer may leave it, for its frame or another window.
    shell.windowed = true;
    pointer.MoveCursor(640, 512);
    Xdotool("mousemove --sync 900 700");
    EXPECT_EQ(RealPointer(), std::make_pair(900, 700));
}

}  // namespace
