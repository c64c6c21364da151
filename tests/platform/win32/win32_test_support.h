// Shared by the Win32 stand-in tests: a recording window procedure, waiting
// for conditions with a deadline, and driving the display with xdotool.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/windows.h"

namespace win32_test {

struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Every message a test window receives, and an optional handler that answers
// before the default processing.
inline std::vector<Seen> seen;
inline std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> handler;

inline LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    seen.push_back({window, message, wParam, lParam});
    LRESULT result = 0;
    if (handler && handler(window, message, wParam, lParam, &result))
        return result;
    return DefWindowProcA(window, message, wParam, lParam);
}

inline int CountSeen(UINT message)
{
    int count = 0;
    for (const Seen& each : seen)
        count += each.message == message;
    return count;
}

inline const Seen* LastSeen(UINT message)
{
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
        if (it->message == message)
            return &*it;
    return nullptr;
}

// Dispatches messages until the condition holds; false after the timeout.
inline bool PumpUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                continue;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// Runs the command with a time limit; its standard output.
inline std::string Shell(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(("timeout 10 " + command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    pclose(pipe);
    return output;
}

inline unsigned long XId(HWND window)
{
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window));
}

// Gives the window the keyboard focus (there is no window manager to do it).
inline void Focus(HWND window)
{
    Shell("xdotool windowfocus --sync " + std::to_string(XId(window)));
}

// Asks a window to close as a window manager does (WM_DELETE_WINDOW).
void AskToClose(unsigned long xWindow);

constexpr char testClass[] = "Win32 Test Window";

// Registers the recording class and clears what earlier tests saw.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        seen.clear();
        handler = nullptr;
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = RecordingProc;
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        windowClass.lpszClassName = testClass;
        ASSERT_NE(RegisterClassA(&windowClass), 0);
    }

    void TearDown() override
    {
        for (HWND window : windows)
            DestroyWindow(window);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        handler = nullptr;
        UnregisterClassA(testClass, nullptr);
    }

    HWND Create(DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, int x = 50, int y = 60, int width = 320,
                int height = 240)
    {
        HWND window = CreateWindowExA(0, testClass, "Win32 test", style, x, y, width, height, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
        if (window != nullptr)
            windows.push_back(window);
        return window;
    }

    // Shows the window, waits until the display has it, and focuses it.
    HWND CreateFocused(DWORD style = WS_POPUP | WS_VISIBLE, int x = 100, int y = 100, int width = 400, int height = 300)
    {
        HWND window = Create(style, x, y, width, height);
        if (window == nullptr)
            return nullptr;
        Shell("xdotool search --sync --onlyvisible --name '^Win32 test$'");
        Focus(window);
        PumpUntil([] { return false; }, std::chrono::milliseconds(100));
        seen.clear();
        return window;
    }

    std::vector<HWND> windows;
};

}  // namespace win32_test
