// The scene's side of the window messages: keys and the wheel end the
// screensaver, S toggles the statistics, the buttons hand the side fins to the
// user. Moving the mouse is left to the step, which samples the pointer.
#include "render/saver_app.h"

#include "platform/gdi/wingdi.h"
#include "scene/scene_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr WPARAM statsKey = 'S';

// A modifier pressed alone arrives as a key of its own; it must not end the
// screensaver before the key it modifies (Shift+S) says what to do.
bool IsModifierKey(WPARAM key)
{
    return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_LWIN || key == VK_RWIN;
}

// The window is still black while the scene is set up; say why.
void PaintLoadingMessage(HWND window)
{
    HDC dc = GetDC(window);
    if (dc == nullptr)
        return;
    RECT client{};
    GetClientRect(window, &client);
    const char text[] = "Loading... Please wait";
    const int length = static_cast<int>(std::strlen(text));
    HFONT font = CreateFontA(-24, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, "Arial");
    HGDIOBJ previousFont = font != nullptr ? SelectObject(dc, font) : nullptr;
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    SIZE extent{};
    GetTextExtentPoint32A(dc, text, length, &extent);
    TextOutA(dc, (client.left + client.right - extent.cx) / 2, (client.top + client.bottom - extent.cy) / 2, text,
             length);
    if (font != nullptr) {
        SelectObject(dc, previousFont);
        DeleteObject(font);
    }
    ReleaseDC(window, dc);
}

// What HandleMessage ends the screensaver on: a key other than S or a
// modifier, Alt+X, the wheel, or a request to close.
bool EndsTheSaver(const MSG& msg)
{
    switch (msg.message) {
    case WM_KEYDOWN:
        return msg.wParam != statsKey && !IsModifierKey(msg.wParam);
    case WM_SYSKEYDOWN:
        return msg.wParam == 'X';
    case WM_MOUSEWHEEL:
    case WM_CLOSE:
        return true;
    default:
        return false;
    }
}

void SetButtonFlags(int32_t& down, int32_t& spread, int32_t& unfold, int32_t value)
{
    down = spread = unfold = value;
}

// True while the listener pumps: a close sent straight to the window then
// must not run the close sequence in the middle of the device's start.
bool listening = false;

// Of what the close sequence undoes only the pointer's place matters yet; the
// display drops the window, the grab and the hidden pointer with us.
[[noreturn]] void EndWhileLoading()
{
    SetCursorPos(savedCursorPos.x, savedCursorPos.y);
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace

LRESULT SaverApp::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    SceneState& scene = sceneState;
    if (listening && message == WM_CLOSE)
        EndWhileLoading();
    if (loading) {
        if (message == WM_PAINT || message == WM_KEYDOWN)
            PaintLoadingMessage(hwnd);
        return AppShell::HandleMessage(hwnd, message, wParam, lParam);
    }
    switch (message) {
    case WM_LBUTTONDOWN:
        SetButtonFlags(scene.leftButtonDown, scene.leftFinSpread, scene.leftFinUnfold, 1);
        break;
    case WM_LBUTTONUP:
        SetButtonFlags(scene.leftButtonDown, scene.leftFinSpread, scene.leftFinUnfold, 0);
        break;
    case WM_RBUTTONDOWN:
        SetButtonFlags(scene.rightButtonDown, scene.rightFinSpread, scene.rightFinUnfold, 1);
        break;
    case WM_RBUTTONUP:
        SetButtonFlags(scene.rightButtonDown, scene.rightFinSpread, scene.rightFinUnfold, 0);
        break;
    case WM_MOUSEWHEEL:
        SendMessageA(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_KEYDOWN:
        if (wParam == statsKey)
            scene.showStats = !scene.showStats;
        else if (!IsModifierKey(wParam))
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
        break;
    case WM_COMMAND:
        // There is no display settings dialog; the menu item does nothing.
        if (LOWORD(wParam) == IDM_CHANGEDEVICE)
            return 0;
        break;
    }
    return AppShell::HandleMessage(hwnd, message, wParam, lParam);
}

void SaverApp::ListenWhileLoading()
{
    // Only what may end the saver is looked at; a paint, for one, stays
    // queued until the window is painted.
    listening = true;
    MSG msg{};
    bool ends = PeekMessageA(&msg, nullptr, WM_CLOSE, WM_CLOSE, PM_NOREMOVE) ||
                PeekMessageA(&msg, nullptr, WM_MOUSEWHEEL, WM_MOUSEWHEEL, PM_NOREMOVE);
    std::vector<MSG> keys;
    while (!ends && PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_SYSKEYUP, PM_REMOVE)) {
        keys.push_back(msg);
        ends = EndsTheSaver(msg);
    }
    listening = false;
    if (ends)
        EndWhileLoading();
    // S and modifiers wait for the loop, in their order.
    for (const MSG& key : keys)
        PostMessageA(key.hwnd, key.message, key.wParam, key.lParam);
}

void SaverApp::SetPaused(bool pause)
{
    // Input held from before the pause must not carry over it.
    InputDeviceEntry* entries = nullptr;
    DWORD count = 0;
    if (inputManager != nullptr && SUCCEEDED(inputManager->GetDevices(&entries, &count))) {
        for (DWORD i = 0; i < count; ++i) {
            if (entries[i].state != nullptr)
                std::memset(entries[i].state, 0, inputDeviceStateBytes);
        }
    }
    AppShell::SetPaused(pause);
}
