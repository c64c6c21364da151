/*
 * Holds the single application object behind plain Win32 and Direct3D callbacks, and starts run
 * mode. The window procedure and the enumerator's device filter both forward to theApp, so the
 * constructor must run before either can be called. A pause counter shared across the program
 * stops the frame timer on the first pause and restarts it when the count drops back to zero.
 * StartRunMode creates the Direct3D object, enumerates devices, makes the window if none exists,
 * picks settings, initialises the scene once and starts the device, then lifts the constructor's
 * pause.
 */
#include "framework/app_shell.h"

#include "framework/frame_timer.h"
#include "platform/gdi/wingdi.h"

// Set by the constructor; the two callbacks below dereference it without a check.
AppShell* theApp = nullptr;
int32_t pauseCount = 0;
POINT savedCursorPos{};

LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return theApp->HandleMessage(hwnd, message, wParam, lParam);
}

bool AcceptDeviceByApp(D3DCAPS9* caps, VertexProcessingKind kind, D3DFORMAT backBufferFormat)
{
    return SUCCEEDED(theApp->CheckDeviceCaps(caps, BehaviourFlagsOf(kind), backBufferFormat));
}

AppShell::AppShell()
{
    theApp = this;
    // Counts as the first pause, so the timer stops and active stays false until StartRunMode ends
    // with SetPaused(false).
    AppShell::SetPaused(true);
    clipCursorWhenFullScreen = true;
}

AppShell::~AppShell() = default;

HRESULT AppShell::CheckDeviceCaps(D3DCAPS9*, DWORD, D3DFORMAT)
{
    return S_OK;
}
HRESULT AppShell::InitSceneOnce()
{
    return S_OK;
}
HRESULT AppShell::CreateDeviceObjects()
{
    return S_OK;
}
HRESULT AppShell::AcquireVolatileObjects()
{
    return S_OK;
}
HRESULT AppShell::StepFrame()
{
    return S_OK;
}
HRESULT AppShell::DrawFrame()
{
    return S_OK;
}
HRESULT AppShell::ReleaseVolatileObjects()
{
    return S_OK;
}
HRESULT AppShell::DestroyDeviceObjects()
{
    return S_OK;
}
HRESULT AppShell::ShutdownScene()
{
    return S_OK;
}

// Pauses nest, so three SetPaused(true) calls need three SetPaused(false) calls. Only the step
// from 0 to 1 stops the timer, and only a return to 0 starts it and sets active.
void AppShell::SetPaused(bool pause)
{
    pauseCount += pause ? 1 : -1;
    active = pauseCount == 0;
    if (pause && pauseCount == 1)
        FrameTimer(TimerCommand::Stop);
    if (pauseCount == 0)
        FrameTimer(TimerCommand::Start);
}

HRESULT AppShell::StartRunMode(HINSTANCE instance)
{
    // Read before any window or device exists, so the cursor can be put back where run mode found
    // it.
    GetCursorPos(&savedCursorPos);

    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (d3d == nullptr)
        return ShowError(D3DAPPERR_NODIRECT3D, ErrorKind::Fatal);

    enumerator.d3d = d3d;
    enumerator.acceptDevice = AcceptDeviceByApp;
    // Enumeration consults theApp through AcceptDeviceByApp, so an override of CheckDeviceCaps
    // changes which vertex processing kinds get listed.
    HRESULT hr = enumerator.Enumerate();
    if (FAILED(hr)) {
        d3d->Release();
        d3d = nullptr;
        return ShowError(hr, ErrorKind::Fatal);
    }

    // A window that is already set is kept, and no class or window is created.
    if (window == nullptr) {
        WNDCLASSA windowClass{};
        windowClass.style = 0;
        windowClass.lpfnWndProc = MainWindowProc;
        windowClass.hInstance = instance;
        windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_MAIN_ICON));
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        windowClass.lpszMenuName = nullptr;
        windowClass.lpszClassName = windowClassName;
        RegisterClassA(&windowClass);

        windowStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        HMENU menu = LoadMenuA(instance, MAKEINTRESOURCEA(IDR_MENU));
        // The new window covers the whole primary screen.
        window = CreateWindowExA(0, windowClassName, title, windowStyle, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                 GetSystemMetrics(SM_CYSCREEN), nullptr, menu, instance, nullptr);
        if (window == nullptr) {
            if (menu != nullptr)
                DestroyMenu(menu);
            d3d->Release();
            d3d = nullptr;
            return ShowError(E_FAIL, ErrorKind::Fatal);
        }
    }
    if (focusWindow == nullptr)
        focusWindow = window;

    // Reread from the live window, so the stored style and rects match it whether it was created
    // here or supplied; FillPresentParameters sizes the windowed back buffer from clientRect.
    windowStyle = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    GetWindowRect(window, &windowRect);
    GetClientRect(window, &clientRect);

    hr = ChooseStartSettings();
    // Each failure from here on releases the Direct3D object before the error is shown, so a
    // failed start leaves d3d null.
    if (FAILED(hr)) {
        d3d->Release();
        d3d = nullptr;
        return ShowError(hr, ErrorKind::Fatal);
    }

    FrameTimer(TimerCommand::Start);

    hr = InitSceneOnce();
    if (FAILED(hr)) {
        d3d->Release();
        d3d = nullptr;
        return ShowError(hr, ErrorKind::Fatal);
    }

    hr = StartDevice();
    if (FAILED(hr)) {
        if (d3d != nullptr) {
            d3d->Release();
            d3d = nullptr;
        }
        return ShowError(hr, ErrorKind::Fatal);
    }

    // Balances the constructor's pause: pauseCount returns to 0, active becomes true and the timer
    // is started.
    SetPaused(false);
    return S_OK;
}
