/*
 * Chooses device settings from the enumerator's lists and drives the device through its life:
 * creation, reset, teardown and switching between windowed and full-screen. ChooseStartSettings
 * fills both the windowed and the full-screen choice. StartDevice builds presentParams from the
 * current choice, creates the device and opens the scene hooks in order, and StopDevice closes
 * them in reverse. The objectsCreated and objectsAcquired flags record which hook pairs are open,
 * so every teardown path calls each release hook once. SwitchFullScreen flips the mode and either
 * resets the existing device or rebuilds it on another adapter or device type.
 */
#include "framework/app_shell.h"
#include "framework/frame_benchmark.h"

namespace {

// Reads entry 0 of a value list as T. The enumerator drops combinations with an empty depth,
// multisample or vertex-processing list and always lists D3DPRESENT_INTERVAL_DEFAULT, so every
// list read here has an entry 0.
template <typename T>
T FirstItem(const PtrArray& list)
{
    return *static_cast<T*>(list.GetItem(0));
}

// `combination` on `adapter` in `mode`, with the first depth format, multisample
// type and vertex processing it offers.
DeviceChoice FirstChoiceOf(AdapterRecord* adapter, DeviceKindRecord* kind, DeviceCombination* combination,
                           const D3DDISPLAYMODE& mode, bool usesDepthBuffer, UINT presentInterval)
{
    DeviceChoice choice;
    choice.adapter = adapter;
    choice.deviceKind = kind;
    choice.combination = combination;
    choice.displayMode = mode;
    // Without a depth buffer, the depth format keeps DeviceChoice's default.
    if (usesDepthBuffer)
        choice.depthStencilFormat = FirstItem<D3DFORMAT>(combination->depthStencilFormats);
    // The enumerator tries sample counts upward and vertex processing from pure hardware down, so
    // these picks are the lowest sample count and the most hardware-based processing that the
    // combination passed.
    choice.multisampleType = FirstItem<D3DMULTISAMPLE_TYPE>(combination->multisampleTypes);
    choice.multisampleQuality = 0;
    choice.vertexProcessing = FirstItem<VertexProcessingKind>(combination->vertexProcessingKinds);
    choice.presentInterval = presentInterval;
    return choice;
}

}  // namespace

// Both choices are filled, so a later switch has settings for either mode. Each chooser sets
// isWindowed when it succeeds, with windowed running last. When both succeed, the start is
// windowed unless startFullScreen asks for full screen. When windowed fails and full screen works,
// the start is full screen.
HRESULT AppShell::ChooseStartSettings()
{
    bool fullOk = ChooseFullScreenSettings(false, false);
    bool windowOk = ChooseWindowedSettings(false, false);
    if (startFullScreen && fullOk)
        settings.isWindowed = false;
    if (!windowOk && fullOk)
        settings.isWindowed = false;
    // Fails only when neither mode has a usable combination.
    return fullOk || windowOk ? S_OK : D3DAPPERR_NOCOMPATIBLEDEVICES;
}

bool AppShell::ChooseWindowedSettings(bool requireHal, bool requireRef)
{
    // Every combination, on any adapter, is compared with adapter 0's current desktop format.
    D3DDISPLAYMODE desktop{};
    d3d->GetAdapterDisplayMode(0, &desktop);

    AdapterRecord* bestAdapter = nullptr;
    DeviceKindRecord* bestKind = nullptr;
    DeviceCombination* best = nullptr;
    bool perfect = false;
    PtrArray& adapters = *enumerator.adapters;
    // The first usable combination is taken. A HAL one replaces it if the best so far is not HAL.
    // A HAL one whose back buffer format equals its adapter format also replaces it and sets
    // perfect, which ends all three loops. Example: REF X8R8G8B8/X8R8G8B8 is found first, then HAL
    // X8R8G8B8/A8R8G8B8 replaces it as HAL, then HAL X8R8G8B8/X8R8G8B8 replaces that and stops.
    for (UINT a = 0; a < adapters.Count() && !perfect; ++a) {
        auto* adapter = static_cast<AdapterRecord*>(adapters.GetItem(a));
        for (UINT k = 0; k < adapter->deviceKinds.Count() && !perfect; ++k) {
            auto* kind = static_cast<DeviceKindRecord*>(adapter->deviceKinds.GetItem(k));
            // StartDevice's fallback passes requireRef, so only reference device kinds pass this
            // filter.
            if ((requireHal && kind->deviceType != D3DDEVTYPE_HAL) ||
                (requireRef && kind->deviceType != D3DDEVTYPE_REF))
                continue;
            for (UINT c = 0; c < kind->combinations.Count() && !perfect; ++c) {
                auto* combination = static_cast<DeviceCombination*>(kind->combinations.GetItem(c));
                if (!combination->windowed || combination->adapterFormat != desktop.Format)
                    continue;
                bool isHal = combination->deviceType == D3DDEVTYPE_HAL;
                bool matchesBackBuffer = combination->backBufferFormat == combination->adapterFormat;
                if (best == nullptr || (best->deviceType != D3DDEVTYPE_HAL && isHal) || (isHal && matchesBackBuffer)) {
                    bestAdapter = adapter;
                    bestKind = kind;
                    best = combination;
                    perfect = isHal && matchesBackBuffer;
                }
            }
        }
    }
    // If no windowed combination uses the desktop format, settings are left untouched.
    if (best == nullptr)
        return false;

    settings.isWindowed = true;
    // The windowed choice uses the desktop mode itself and the combination's first present
    // interval.
    settings.windowed = FirstChoiceOf(bestAdapter, bestKind, best, desktop, enumerator.usesDepthBuffer,
                                      FirstItem<UINT>(best->presentIntervals));
    return true;
}

// Same search as the windowed one, but over full-screen combinations and against each adapter's
// own desktop mode.
bool AppShell::ChooseFullScreenSettings(bool requireHal, bool requireRef)
{
    AdapterRecord* bestAdapter = nullptr;
    DeviceKindRecord* bestKind = nullptr;
    DeviceCombination* best = nullptr;
    D3DDISPLAYMODE bestDesktop{};
    bool perfect = false;
    PtrArray& adapters = *enumerator.adapters;
    for (UINT a = 0; a < adapters.Count() && !perfect; ++a) {
        auto* adapter = static_cast<AdapterRecord*>(adapters.GetItem(a));
        D3DDISPLAYMODE desktop{};
        d3d->GetAdapterDisplayMode(adapter->adapterOrdinal, &desktop);
        for (UINT k = 0; k < adapter->deviceKinds.Count() && !perfect; ++k) {
            auto* kind = static_cast<DeviceKindRecord*>(adapter->deviceKinds.GetItem(k));
            if ((requireHal && kind->deviceType != D3DDEVTYPE_HAL) ||
                (requireRef && kind->deviceType != D3DDEVTYPE_REF))
                continue;
            bool isHal = kind->deviceType == D3DDEVTYPE_HAL;
            for (UINT c = 0; c < kind->combinations.Count() && !perfect; ++c) {
                auto* combination = static_cast<DeviceCombination*>(kind->combinations.GetItem(c));
                if (combination->windowed)
                    continue;
                bool matchesDesktop = combination->adapterFormat == desktop.Format;
                bool matchesBackBuffer = combination->backBufferFormat == combination->adapterFormat;
                // Ranking: any combination, then a HAL over a non-HAL, then a HAL whose adapter
                // format matches its desktop when the best one does not, then a HAL that also has
                // a back buffer equal to its adapter format, which ends the search.
                if (best == nullptr || (best->deviceType != D3DDEVTYPE_HAL && isHal) ||
                    (isHal && best->adapterFormat != desktop.Format && matchesDesktop) ||
                    (isHal && matchesDesktop && matchesBackBuffer)) {
                    bestAdapter = adapter;
                    bestKind = kind;
                    best = combination;
                    // Kept so the mode search below aims at the chosen adapter's desktop size and
                    // refresh rate.
                    bestDesktop = desktop;
                    perfect = isHal && matchesDesktop && matchesBackBuffer;
                }
            }
        }
    }
    if (best == nullptr)
        return false;

    // pick starts zeroed, so a width of 0 means no mode has been picked yet.
    D3DDISPLAYMODE pick{};
    // Only modes in the chosen adapter format count. A mode that exactly matches the desktop's
    // width, height and refresh rate ends the loop. Otherwise the branches below keep replacing
    // pick as the list goes on, so the last mode that a branch accepts is the one used.
    for (UINT m = 0; m < bestAdapter->displayModes.Count(); ++m) {
        const auto& mode = *static_cast<D3DDISPLAYMODE*>(bestAdapter->displayModes.GetItem(m));
        if (mode.Format != best->adapterFormat)
            continue;
        if (mode.Width == bestDesktop.Width && mode.Height == bestDesktop.Height &&
            mode.RefreshRate == bestDesktop.RefreshRate) {
            pick = mode;
            break;
        }
        if (mode.Width == bestDesktop.Width && mode.Height == bestDesktop.Height && mode.RefreshRate > pick.RefreshRate)
            pick = mode;
        else if (mode.Width == bestDesktop.Width)
            pick = mode;
        else if (pick.Width == 0)
            pick = mode;
    }

    // The full-screen choice always uses the DEFAULT present interval, whatever the combination
    // lists.
    settings.isWindowed = false;
    settings.fullScreen =
        FirstChoiceOf(bestAdapter, bestKind, best, pick, enumerator.usesDepthBuffer, D3DPRESENT_INTERVAL_DEFAULT);
    return true;
}

// Built from settings.Current(), starting from a zeroed struct so fields not set here are 0.
// Windowed reads settings.isWindowed while the size branch reads the windowed member; StartDevice
// and SwitchFullScreen set both to the same value first.
void AppShell::FillPresentParameters()
{
    presentParams = D3DPRESENT_PARAMETERS{};
    presentParams.Windowed = settings.isWindowed;
    presentParams.BackBufferCount = 1;
    presentParams.MultiSampleType = settings.Current().multisampleType;
    presentParams.MultiSampleQuality = settings.Current().multisampleQuality;
    presentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
    presentParams.hDeviceWindow = window;
    presentParams.EnableAutoDepthStencil = enumerator.usesDepthBuffer;
    if (enumerator.usesDepthBuffer) {
        // With a depth buffer, its contents may be discarded after each present.
        presentParams.Flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
        presentParams.AutoDepthStencilFormat = settings.Current().depthStencilFormat;
    } else {
        presentParams.Flags = 0;
    }
    presentParams.BackBufferFormat = settings.Current().combination->backBufferFormat;
    presentParams.PresentationInterval = settings.Current().presentInterval;
    // A benchmark run presents without waiting for vertical sync, whatever interval was chosen.
    if (FrameBenchmarkRequested())
        presentParams.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (windowed) {
        // The windowed back buffer matches the client area, so a 1024x768 client rect gives a
        // 1024x768 buffer; the refresh rate must be 0 when windowed.
        presentParams.BackBufferWidth = static_cast<UINT>(clientRect.right - clientRect.left);
        presentParams.BackBufferHeight = static_cast<UINT>(clientRect.bottom - clientRect.top);
        presentParams.FullScreen_RefreshRateInHz = 0;
    } else {
        presentParams.BackBufferWidth = settings.Current().displayMode.Width;
        presentParams.BackBufferHeight = settings.Current().displayMode.Height;
        presentParams.FullScreen_RefreshRateInHz = settings.fullScreen.displayMode.RefreshRate;
    }
}

// Going full screen stores the menu and uses a popup style; going windowed restores windowStyle
// and the stored menu. The savedMenu check lets a repeat call in the same mode leave the stored
// menu alone.
HRESULT AppShell::PrepareWindowForSwitch()
{
    if (windowed) {
        SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(windowStyle));
        if (savedMenu != nullptr) {
            SetMenu(window, savedMenu);
            savedMenu = nullptr;
        }
    } else {
        SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_SYSMENU | WS_VISIBLE));
        if (savedMenu == nullptr) {
            savedMenu = GetMenu(window);
            SetMenu(window, nullptr);
        }
    }
    return S_OK;
}

void AppShell::PlaceWindowAtWindowRect()
{
    // HWND_NOTOPMOST keeps the restored window out of the topmost band.
    SetWindowPos(window, HWND_NOTOPMOST, windowRect.left, windowRect.top, windowRect.right - windowRect.left,
                 windowRect.bottom - windowRect.top, SWP_SHOWWINDOW);
}

void AppShell::ApplyCursorClip()
{
    // When clipping is off, the cursor is neither confined nor released here.
    if (!clipCursorWhenFullScreen)
        return;
    if (windowed) {
        ClipCursor(nullptr);
    } else {
        RECT bounds;
        GetWindowRect(window, &bounds);
        // Full screen confines the cursor to the window's screen rect; windowed releases it.
        ClipCursor(&bounds);
    }
}

// Refreshed after each create and reset because the back buffer size can change; left as it was if
// the buffer can't be fetched.
void AppShell::ReadBackBufferDesc()
{
    IDirect3DSurface9* backBuffer = nullptr;
    if (SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) && backBuffer != nullptr) {
        backBuffer->GetDesc(&backBufferDesc);
        backBuffer->Release();
    }
}

// Creates the device on focusWindow with the current choice's adapter, device type and vertex
// processing, then opens the hooks in order. Any hook failure closes what it opened and falls
// through to StopDevice, so a failed start leaves no device behind.
HRESULT AppShell::StartDevice()
{
    DeviceKindRecord* kind = settings.Current().deviceKind;
    DeviceCombination* combination = settings.Current().combination;
    windowed = settings.isWindowed;

    PrepareWindowForSwitch();
    FillPresentParameters();

    // A null reference device draws nothing, so the user is warned but the start goes on.
    if (kind->caps.PrimitiveMiscCaps & D3DPMISCCAPS_NULLREFERENCE)
        ShowError(D3DAPPERR_NULLREFDEVICE, ErrorKind::Warning);

    DWORD behaviourFlags = BehaviourFlagsOf(settings.Current().vertexProcessing);
    HRESULT hr = d3d->CreateDevice(combination->adapterOrdinal, kind->deviceType, focusWindow, behaviourFlags,
                                   &presentParams, &device);
    if (SUCCEEDED(hr)) {
        if (windowed)
            PlaceWindowAtWindowRect();
        device->GetDeviceCaps(&caps);
        ReadBackBufferDesc();
        ApplyCursorClip();

        hr = CreateDeviceObjects();
        // DestroyDeviceObjects is called here because objectsCreated is still false, so StopDevice
        // below won't call it a second time.
        if (FAILED(hr)) {
            DestroyDeviceObjects();
        } else {
            objectsCreated = true;
            hr = AcquireVolatileObjects();
            // objectsAcquired stays false, so StopDevice skips the release hook but still destroys
            // the device objects, since objectsCreated is true.
            if (FAILED(hr)) {
                ReleaseVolatileObjects();
            } else {
                objectsAcquired = true;
                return S_OK;
            }
        }
        StopDevice();
    }

    // Unless media or a file was missing, a failure on a HAL device is retried windowed on the
    // reference device, which ChooseWindowedSettings has just made current. The retry cannot
    // recurse again, because its kind is REF and fails the HAL test.
    if (hr != D3DAPPERR_MEDIANOTFOUND && hr != HRESULT_FILE_NOT_FOUND && kind->deviceType == D3DDEVTYPE_HAL &&
        ChooseWindowedSettings(false, true)) {
        windowed = true;
        PrepareWindowForSwitch();
        PlaceWindowAtWindowRect();
        ShowError(hr, ErrorKind::SwitchedToReference);
        return StartDevice();
    }
    return hr;
}

// Volatile objects are released before Reset and reacquired after it. The flag is cleared first,
// so a failed Reset leaves objectsAcquired false and a later StopDevice won't release them twice.
HRESULT AppShell::ResetDevice()
{
    if (objectsAcquired) {
        objectsAcquired = false;
        ReleaseVolatileObjects();
    }
    HRESULT hr = device->Reset(&presentParams);
    if (FAILED(hr))
        return hr;
    ReadBackBufferDesc();
    ApplyCursorClip();
    hr = AcquireVolatileObjects();
    if (FAILED(hr)) {
        ReleaseVolatileObjects();
        return hr;
    }
    objectsAcquired = true;
    return S_OK;
}

void AppShell::StopDevice()
{
    if (device == nullptr)
        return;
    if (objectsAcquired) {
        objectsAcquired = false;
        ReleaseVolatileObjects();
    }
    if (objectsCreated) {
        objectsCreated = false;
        DestroyDeviceObjects();
    }
    // Leftover references are reported as fatal; the pointer is cleared either way.
    if (device->Release() > 0)
        ShowError(D3DAPPERR_NONZEROREFCOUNT, ErrorKind::Fatal);
    device = nullptr;
}

HRESULT AppShell::SwitchFullScreen()
{
    DeviceCombination* before = settings.Current().combination;
    // Read before isWindowed flips, because the comparison below is against the combination that
    // Current gives afterwards.
    UINT oldOrdinal = before->adapterOrdinal;
    D3DDEVTYPE oldType = before->deviceType;

    SetPaused(true);
    // Held true while the style and device change, and cleared on both exits.
    ignoreSizeChange = true;
    windowed = !windowed;
    settings.isWindowed = windowed;
    PrepareWindowForSwitch();

    HRESULT hr;
    DeviceCombination* now = settings.Current().combination;
    // With the same adapter and device type, the device is kept and only reset with new present
    // parameters. Otherwise it is torn down and recreated, and a missing choice for the target
    // mode fails with no compatible devices.
    if (now != nullptr && now->adapterOrdinal == oldOrdinal && now->deviceType == oldType) {
        FillPresentParameters();
        hr = ResetDevice();
    } else {
        StopDevice();
        hr = now != nullptr ? StartDevice() : D3DAPPERR_NOCOMPATIBLEDEVICES;
    }

    if (FAILED(hr)) {
        // Every failure other than running out of video memory is reported as a failed reset.
        if (hr != D3DERR_OUTOFVIDEOMEMORY)
            hr = D3DAPPERR_RESETFAILED;
        ignoreSizeChange = false;
        // A failed switch always ends windowed, with the window style, menu and placement put
        // back.
        if (!windowed) {
            windowed = true;
            settings.isWindowed = true;
            PrepareWindowForSwitch();
            PlaceWindowAtWindowRect();
        }
        return ShowError(hr, ErrorKind::Fatal);
    }

    ignoreSizeChange = false;
    if (windowed)
        PlaceWindowAtWindowRect();
    // Undoes the pause taken at the top.
    SetPaused(false);
    return S_OK;
}
