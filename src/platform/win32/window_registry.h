// What this layer keeps about window classes and its own windows. Handles are
// looked up afresh on every use, because a window procedure may destroy any
// window while a caller further up the stack still holds its handle.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/win32/windows.h"

struct SDL_Window;
struct LayerSurface;

struct WindowClassRecord {
    std::string name;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
};

enum class SizeState { Restored, Minimized, Maximized };

struct WindowRecord {
    HWND handle = nullptr;            // the X window id
    SDL_Window* sdlWindow = nullptr;  // null for a child window
    WindowClassRecord windowClass;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    HMENU menu = nullptr;
    bool needsPaint = false;
    bool destroying = false;
    SizeState sizeState = SizeState::Restored;
    POINT minTrackSize{1, 1};
    // The size the program last asked for, so that its echo from the display
    // is not taken for the user dragging the frame.
    int requestedWidth = 0;
    int requestedHeight = 0;
    // The client size last reported with WM_SIZE.
    int reportedWidth = 0;
    int reportedHeight = 0;
    bool userSizing = false;
    bool fullScreen = false;  // as SDL last reported it
    std::chrono::steady_clock::time_point lastUserResize{};
    std::chrono::steady_clock::time_point lastProgramChange{};
    // An SDL window placed inside a foreign window (0 for the others): it
    // covers that window, follows its size and takes no input.
    unsigned long hostWindow = 0;
    // A Wayland layer surface standing for a top-level window (null for the others).
    LayerSurface* layer = nullptr;
    // Child windows and layer surfaces: their size, kept from creation,
    // SetWindowPos and the compositor's configure.
    int childWidth = 0;
    int childHeight = 0;
};

const WindowClassRecord* FindWindowClass(const std::string& name);
WindowRecord* FindWindowRecord(HWND window);
WindowRecord* FindWindowRecordBySdlId(unsigned int sdlWindowId);
WindowRecord& AddWindowRecord(HWND window);
void RemoveWindowRecord(HWND window);
// Snapshot of the handles, safe to walk while procedures destroy windows.
std::vector<HWND> AllWindowHandles();

// Calls the window's procedure; 0 when the window is gone.
LRESULT CallWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void SetLastErrorCode(DWORD code);
