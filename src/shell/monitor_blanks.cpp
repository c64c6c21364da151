/*
 * Covers each monitor other than the primary one with a topmost black window that hides the cursor
 * and passes ending input to the main window. The constructor stores the main window in a
 * file-wide pointer, registers the class and enumerates the monitors. The destructor destroys the
 * blanks and clears that pointer, so two live MonitorBlanks would share it.
 */
#include "shell/monitor_blanks.h"

#include "shell/black_window_class.h"

namespace {

constexpr char blankClassName[] = "Quib MonitorBlankClass";

// Read by every blank window's procedure, which gets no object to read it from.
HWND mainWindow = nullptr;

bool EndsTheSaver(UINT message)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_CLOSE:
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK BlankWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETCURSOR) {
        SetCursor(nullptr);
        return TRUE;
    }
    // SendMessage has the main window handle the key or button at once, and its answer is returned
    // as this window's.
    if (EndsTheSaver(message))
        return SendMessageA(mainWindow, message, wParam, lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

BOOL CALLBACK CoverMonitor(HMONITOR monitor, HDC, RECT* area, LPARAM data)
{
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // A monitor whose info cannot be read is skipped like the primary; returning TRUE keeps the
    // enumeration going.
    if (!GetMonitorInfoA(monitor, &info) || (info.dwFlags & MONITORINFOF_PRIMARY))
        return TRUE;
    // Never activated, so that the main window keeps the keyboard.
    HWND blank = CreateWindowExA(WS_EX_TOPMOST | WS_EX_NOACTIVATE, blankClassName, "Quib", WS_POPUP | WS_VISIBLE,
                                 area->left, area->top, area->right - area->left, area->bottom - area->top, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
    // A window that failed to open is left out, so the destructor destroys only windows that
    // exist.
    if (blank != nullptr)
        reinterpret_cast<std::vector<HWND>*>(data)->push_back(blank);
    return TRUE;
}

}  // namespace

MonitorBlanks::MonitorBlanks(HWND main, HINSTANCE instance)
{
    mainWindow = main;
    RegisterBlackWindowClass(blankClassName, BlankWindowProc, instance, 0);
    EnumDisplayMonitors(nullptr, nullptr, CoverMonitor, reinterpret_cast<LPARAM>(&windows));
}

MonitorBlanks::~MonitorBlanks()
{
    for (HWND window : windows)
        DestroyWindow(window);
    UnregisterClassA(blankClassName, GetModuleHandleA(nullptr));
    mainWindow = nullptr;
}
