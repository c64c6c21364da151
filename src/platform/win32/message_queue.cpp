/*
 * Emulates a per-thread Win32 message queue. Posted messages and input built from display events
 * wait in a thread_local deque in arrival order. WM_QUIT and WM_PAINT are never stored: they are
 * made on demand once no stored message matches. PeekMessageA and GetMessageA both go through
 * TakeMessage, which first pumps display events so their input is queued, then tries stored
 * messages, then a pending quit, then a window that needs painting. GetKeyState follows only the
 * key messages the thread has removed, not the device.
 */
#include "platform/win32/message_queue.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>

#include "platform/win32/display_events.h"
#include "platform/win32/window_events.h"
#include "platform/win32/window_registry.h"

namespace {

struct ThreadQueue {
    std::deque<MSG> messages;  // posted and input messages, in arrival order
    bool quitPosted = false;
    int quitCode = 0;
    // Indexed by virtual key; 1 while the last removed key message for that key was a down
    // message.
    std::array<BYTE, 256> keysDown{};
};

// A message posted on one thread is taken only by that same thread's PeekMessageA or GetMessageA.
thread_local ThreadQueue queue;

bool IsKeyMessage(UINT message)
{
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

bool Matches(const MSG& message, HWND window, UINT filterMin, UINT filterMax)
{
    // A null window matches every window, and a 0..0 range matches every message id, as in Win32;
    // a range of WM_KEYDOWN..WM_KEYUP passes only the ids in between.
    if (window != nullptr && message.hwnd != window)
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return message.message >= filterMin && message.message <= filterMax;
}

// GetKeyState follows the key messages as the thread takes them.
void TrackKeyState(const MSG& message)
{
    // A wParam of 256 or more would index past keysDown.
    if (!IsKeyMessage(message.message) || message.wParam >= 256)
        return;
    bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    queue.keysDown[message.wParam] = down ? 1 : 0;
}

MSG Stamped(HWND window, UINT message, WPARAM wParam, LPARAM lParam, POINT point)
{
    MSG stamped{window, message, wParam, lParam, timeGetTime(), point};
    return stamped;
}

POINT CurrentPointer()
{
    POINT point{};
    GetCursorPos(&point);
    return point;
}

bool TakeMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax, bool remove)
{
    // Display events are pumped first, so input that has just arrived can match on this call.
    PumpDisplayEvents();
    for (auto it = queue.messages.begin(); it != queue.messages.end(); ++it) {
        if (!Matches(*it, window, filterMin, filterMax))
            continue;
        *message = *it;
        if (remove) {
            // erase invalidates it, so key state is read from the copy in *message. Without
            // PM_REMOVE the key state stays as it was.
            queue.messages.erase(it);
            TrackKeyState(*message);
        }
        return true;
    }
    // Quit is offered only without a window filter and only after every matching stored message.
    // The id range is not checked for it.
    if (queue.quitPosted && window == nullptr) {
        *message = Stamped(nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, CurrentPointer());
        if (remove)
            queue.quitPosted = false;
        return true;
    }
    // WM_PAINT is made when nothing else waits, and stays until the window is validated.
    if (filterMin == 0 && filterMax == 0 ? true : (WM_PAINT >= filterMin && WM_PAINT <= filterMax)) {
        for (HWND handle : AllWindowHandles()) {
            WindowRecord* record = FindWindowRecord(handle);
            // The paint message is never erased. It comes back on each call until needsPaint is
            // cleared, for example by DefWindowProcA's ValidateRect.
            if (record->needsPaint && (record->style & WS_VISIBLE) && (window == nullptr || window == handle)) {
                *message = Stamped(handle, WM_PAINT, 0, 0, CurrentPointer());
                return true;
            }
        }
    }
    return false;
}

}  // namespace

void QueueInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, POINT screenPoint)
{
    // Only a move directly at the back is replaced. A move queued behind a click stays, so the
    // click keeps its place. Ten moves in a row leave one message carrying the latest point and
    // time.
    if (message == WM_MOUSEMOVE && !queue.messages.empty() && queue.messages.back().message == WM_MOUSEMOVE &&
        queue.messages.back().hwnd == window) {
        queue.messages.back() = Stamped(window, message, wParam, lParam, screenPoint);
        return;
    }
    queue.messages.push_back(Stamped(window, message, wParam, lParam, screenPoint));
}

void DropQueuedMessages(HWND window)
{
    // Removes every message for the window, so none is dispatched to a handle that no longer
    // exists.
    std::erase_if(queue.messages, [window](const MSG& message) { return message.hwnd == window; });
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (FindWindowRecord(window) == nullptr) {
        SetLastErrorCode(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Sent messages bypass the queue: the procedure runs at once on the calling thread.
    return CallWindowProcedure(window, message, wParam, lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window != nullptr && FindWindowRecord(window) == nullptr) {
        SetLastErrorCode(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A null window makes a thread message; DispatchMessageA returns 0 for it without calling
    // anything.
    queue.messages.push_back(Stamped(window, message, wParam, lParam, CurrentPointer()));
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    queue.quitPosted = true;
    queue.quitCode = exitCode;
}

BOOL PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (message == nullptr)
        return FALSE;
    return TakeMessage(message, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax)
{
    if (message == nullptr || (window != nullptr && FindWindowRecord(window) == nullptr)) {
        SetLastErrorCode(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    // Each wait ends at the next size/move deadline at the latest, so the loop wakes even without
    // display events.
    while (!TakeMessage(message, window, filterMin, filterMax, true)) {
        WaitForDisplayEvents(NextSizeMoveDeadline());
        // If the window is destroyed during the wait, the call fails instead of waiting forever.
        if (window != nullptr && FindWindowRecord(window) == nullptr)
            return -1;
    }
    // FALSE for WM_QUIT ends the usual while (GetMessageA(...)) loop.
    return message->message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG* message)
{
    // No WM_CHAR is produced; the result only tells whether the message was a key message.
    return message != nullptr && IsKeyMessage(message->message) ? TRUE : FALSE;
}

LRESULT DispatchMessageA(const MSG* message)
{
    if (message == nullptr || message->hwnd == nullptr)
        return 0;
    return CallWindowProcedure(message->hwnd, message->message, message->wParam, message->lParam);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_PAINT:
        ValidateRect(window, nullptr);
        return 0;
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_SETCURSOR: {
        WindowRecord* record = FindWindowRecord(window);
        if (record != nullptr && LOWORD(lParam) == HTCLIENT && record->windowClass.cursor != nullptr)
            SetCursor(record->windowClass.cursor);
        return FALSE;
    }
    case WM_SYSKEYDOWN:
        // Bit 29 of lParam is set while Alt is held, so Alt+F4 becomes SC_CLOSE, then WM_CLOSE,
        // then DestroyWindow.
        if (wParam == VK_F4 && (lParam & (1 << 29)))
            SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command's wParam are excluded, so they do not change which
        // command is chosen.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessageA(window, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(window, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(window, SW_SHOWMAXIMIZED);
            break;
        case SC_RESTORE:
            ShowWindow(window, SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    default:
        return 0;
    }
}

SHORT GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey >= 256)
        return 0;
    bool down = queue.keysDown[virtualKey] != 0;
    // The sided modifier keys share the state of their generic key.
    if (virtualKey == VK_LSHIFT || virtualKey == VK_RSHIFT)
        down = queue.keysDown[VK_SHIFT] != 0;
    if (virtualKey == VK_LCONTROL || virtualKey == VK_RCONTROL)
        down = queue.keysDown[VK_CONTROL] != 0;
    if (virtualKey == VK_LMENU || virtualKey == VK_RMENU)
        down = queue.keysDown[VK_MENU] != 0;
    // Only the high bit, meaning down, is ever set; no toggle state is kept.
    return down ? static_cast<SHORT>(0x8000) : 0;
}
