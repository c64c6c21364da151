/*
 * Window procedure of AppShell. It turns window messages into pausing and resuming through
 * SetPaused, device resets when the client size changes, full-screen switches and the close
 * sequence, and passes everything else to DefWindowProcA. HandleSize tracks minimized and
 * maximized so that only real transitions resize. OnClientSizeChange compares the new client
 * rectangle with clientRect before resizing the back buffer.
 */
#include "framework/app_shell.h"
#include "framework/frame_stats.h"

LRESULT AppShell::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        // An inactive app repaints by drawing and presenting one frame here, provided its objects
        // are created and acquired.
        if (device != nullptr && !active && objectsCreated && objectsAcquired) {
            DrawFrame();
            device->Present(nullptr, nullptr, nullptr, nullptr);
        }
        break;

    case WM_GETMINMAXINFO: {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        if (limits != nullptr) {
            limits->ptMinTrackSize.x = 100;
            limits->ptMinTrackSize.y = 100;
        }
        break;
    }

    case WM_ENTERSIZEMOVE:
    case WM_ENTERMENULOOP:
        SetPaused(true);
        break;

    case WM_EXITMENULOOP:
        SetPaused(false);
        break;

    case WM_EXITSIZEMOVE:
        SetPaused(false);
        OnClientSizeChange();
        break;

    case WM_SIZE:
        HandleSize(wParam);
        break;

    case WM_SETCURSOR:
        // In full screen the cursor is hidden; returning TRUE stops DefWindowProcA from setting it
        // again.
        if (active && !windowed) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;

    case WM_MOUSEMOVE:
        if (active && device != nullptr) {
            POINT cursor;
            GetCursorPos(&cursor);
            // GetCursorPos gives screen coordinates; in full screen they are converted to client
            // coordinates first.
            if (!windowed)
                ScreenToClient(window, &cursor);
            device->SetCursorPosition(cursor.x, cursor.y, 0);
        }
        break;

    case WM_NCHITTEST:
        if (!windowed)
            return HTCLIENT;
        break;

    case WM_POWERBROADCAST:
        if (wParam == PBT_APMQUERYSUSPEND || wParam == PBT_APMRESUMESUSPEND)
            return TRUE;
        break;

    case WM_SYSCOMMAND:
        // Full screen swallows moving, sizing, maximizing, the keyboard menu and monitor
        // power-down.
        if (!windowed && (wParam == SC_MOVE || wParam == SC_SIZE || wParam == SC_MAXIMIZE || wParam == SC_KEYMENU ||
                          wParam == SC_MONITORPOWER))
            return TRUE;
        break;

    case WM_COMMAND:
        if (LOWORD(wParam) == IDM_TOGGLEFULLSCREEN || LOWORD(wParam) == IDM_EXIT) {
            ExecuteCommand(LOWORD(wParam));
            return 0;
        }
        break;

    case WM_CLOSE:
        // Returning 0 keeps DefWindowProcA from destroying the window a second time, since
        // RunCloseSequence already does it.
        RunCloseSequence();
        return 0;

    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void AppShell::HandleSize(WPARAM sizeKind)
{
    if (windowed && window != nullptr)
        windowStyle = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));

    // Minimizing unclips the full-screen cursor and pauses. Maximizing or restoring resumes only
    // when coming from minimized.
    if (sizeKind == SIZE_MINIMIZED) {
        if (clipCursorWhenFullScreen && !windowed)
            ClipCursor(nullptr);
        SetPaused(true);
        minimized = true;
        maximized = false;
    } else if (sizeKind == SIZE_MAXIMIZED) {
        if (minimized)
            SetPaused(false);
        minimized = false;
        maximized = true;
        OnClientSizeChange();
    } else if (sizeKind == SIZE_RESTORED) {
        // A plain SIZE_RESTORED while dragging changes nothing here; WM_EXITSIZEMOVE checks the
        // size once the drag ends.
        if (maximized) {
            maximized = false;
            OnClientSizeChange();
        } else if (minimized) {
            SetPaused(false);
            minimized = false;
            OnClientSizeChange();
        }
    }
}

HRESULT AppShell::ExecuteCommand(WORD command)
{
    if (command == IDM_EXIT) {
        // Exit goes through WM_CLOSE so that it takes the same path as closing the window.
        SendMessageA(window, WM_CLOSE, 0, 0);
        return S_OK;
    }
    // Paused across the switch and resumed afterwards, even on failure once the fatal error has
    // been shown.
    SetPaused(true);
    HRESULT hr = SwitchFullScreen();
    if (FAILED(hr))
        ShowError(D3DAPPERR_RESETFAILED, ErrorKind::Fatal);
    SetPaused(false);
    return hr;
}

void AppShell::RunCloseSequence()
{
    // StopDevice runs before the Direct3D object is released and before ShutdownScene.
    StopDevice();
    if (d3d != nullptr) {
        d3d->Release();
        d3d = nullptr;
    }
    ShutdownScene();
    if (window != nullptr) {
        HMENU menu = GetMenu(window);
        if (menu != nullptr)
            DestroyMenu(menu);
        DestroyWindow(window);
    }
    // Leaving full screen centres the pointer, so it goes back only now.
    if (!hosted)
        SetCursorPos(savedCursorPos.x, savedCursorPos.y);
    if (rateTooHigh == 1)
        MessageBoxA(nullptr, frameRateMessage, "Quib", MB_OK);
    PostQuitMessage(0);
    window = nullptr;
}

HRESULT AppShell::OnClientSizeChange()
{
    if (ignoreSizeChange)
        return S_OK;
    RECT oldClient = clientRect;
    GetWindowRect(window, &windowRect);
    GetClientRect(window, &clientRect);
    // Only a changed client size resets the device; a move alone returns here.
    if (oldClient.right - oldClient.left == clientRect.right - clientRect.left &&
        oldClient.bottom - oldClient.top == clientRect.bottom - clientRect.top)
        return S_OK;

    SetPaused(true);
    // The back buffer takes the client size: a client rectangle of 0,0,800,600 gives 800 by 600.
    presentParams.BackBufferWidth = static_cast<UINT>(clientRect.right - clientRect.left);
    presentParams.BackBufferHeight = static_cast<UINT>(clientRect.bottom - clientRect.top);
    HRESULT hr = S_OK;
    if (device != nullptr) {
        hr = ResetDevice();
        // A window back from the taskbar may ask before the device is ready:
        // the frame loop resets it once it can be.
        if (hr == D3DERR_DEVICELOST) {
            deviceLost = true;
            hr = S_OK;
        }
        if (FAILED(hr)) {
            // Out of video memory is reported as it is; any other failure is reported as
            // D3DAPPERR_RESETFAILED.
            if (hr != D3DERR_OUTOFVIDEOMEMORY)
                hr = D3DAPPERR_RESETFAILED;
            ShowError(hr, ErrorKind::Fatal);
        }
    }
    SetPaused(false);
    return hr;
}
