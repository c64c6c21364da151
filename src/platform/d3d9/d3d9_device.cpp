/*
 * Creates and runs a Direct3D 9 device over a GL backend tied to the application's window. Create
 * builds the object first, then validates the present parameters, then makes the backend, then
 * applies the parameters, and it releases the half-built device on any failure.
 * ApplyPresentParameters, reached from Create and Reset, rebuilds the device-owned back buffer and
 * optional auto depth surface. PlaceOwnSurfaces keeps those surfaces either in the window's own
 * buffers or in renderbuffers, and Present calls it again after each frame. Loss and reset waiting
 * are tracked by swapChain, which Reset and Present consult before acting.
 */
#include "platform/d3d9/d3d9_device.h"

#include <SDL2/SDL.h>

#include "platform/d3d9/d3d9_object.h"
#include "platform/d3d9/d3d9_present_parameters.h"
#include "platform/win32/debug_log.h"
#include "platform/win32/native_window.h"
#include "platform/win32/out_of_memory.h"

HRESULT D3D9Device::Create(D3D9Object* d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                           D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device)
{
    // Exactly one vertex processing mode must be set: SOFTWARE | HARDWARE equals none of the three
    // accepted values and is refused.
    const DWORD processing = behaviour & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                          D3DCREATE_MIXED_VERTEXPROCESSING);
    REFUSE_IF(processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
                  processing != D3DCREATE_MIXED_VERTEXPROCESSING,
              D3DERR_INVALIDCALL, NotOneVertexProcessing, behaviour);
    // hDeviceWindow wins over focusWindow; if both are null no drawable is made and creation is
    // refused.
    const HWND windowHandle = params->hDeviceWindow ? params->hDeviceWindow : focusWindow;
    std::unique_ptr<GlSurface> drawable = windowHandle ? GlSurfaceOf(windowHandle) : nullptr;
    REFUSE_IF(!drawable, D3DERR_INVALIDCALL, NoDeviceWindow, windowHandle);
    SDL_Window* window = SdlWindowOf(windowHandle);

    D3D9Device* created = nullptr;
    HRESULT hr = OutOfMemoryAs(E_OUTOFMEMORY, [&] {
        created = new D3D9Device(d3d, adapter, type, behaviour, window, std::move(drawable));
        return D3D_OK;
    });
    if (FAILED(hr))
        return hr;
    // Validation needs the drawable, so it runs after construction; the last flag tells it whether
    // an SDL window was found.
    hr = ValidatePresentParameters(params, *d3d, adapter, *created->drawable, window == nullptr, LogLevel::Debug);
    if (SUCCEEDED(hr)) {
        // The backend must exist before ApplyPresentParameters, which hands *backend to the swap
        // chain and creates surfaces through it.
        created->backend = GlBackend::Create(*created->drawable);
        hr = created->backend ? created->ApplyPresentParameters(*params, LogLevel::Debug)
                              : REFUSAL(LogLevel::Debug, D3DERR_NOTAVAILABLE, NoGlContext, "!created->backend");
    }
    if (FAILED(hr)) {
        created->Release();
        return hr;
    }
    *device = created;
    return D3D_OK;
}

D3D9Device::D3D9Device(D3D9Object* creator, UINT adapterIndex, D3DDEVTYPE type, DWORD behaviourFlags,
                       SDL_Window* deviceWindow, std::unique_ptr<GlSurface> deviceSurface)
    : d3d(creator),
      adapter(adapterIndex),
      deviceType(type),
      behaviour(behaviourFlags),
      swapChain(creator, adapterIndex, deviceWindow),
      drawable(std::move(deviceSurface))
{
    // Balanced by the Release in the destructor, so the creating object outlives the device.
    d3d->AddRef();
    SetDefaultDeviceState(&state, false, 0, 0);
}

D3D9Device::~D3D9Device()
{
    // backend is null when Create failed before making it; then there are no owned surfaces and no
    // renderbuffers to delete.
    if (backend) {
        ReleaseOwnSurfaces();
        backend.reset();
    }
    d3d->Release();
}

HRESULT D3D9Device::ApplyPresentParameters(const D3DPRESENT_PARAMETERS& p, LogLevel level)
{
    // Old surfaces go first, so a failed TakeMode leaves the device with no back buffer rather
    // than one of the wrong size.
    ReleaseOwnSurfaces();
    const HRESULT taken = swapChain.TakeMode(p, *backend, level);
    if (FAILED(taken))
        return taken;

    backBuffer = std::make_unique<D3D9Surface>(
        this,
        SurfaceDesc(p.BackBufferFormat, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, p.BackBufferWidth, p.BackBufferHeight),
        GlTarget{});
    if (p.EnableAutoDepthStencil) {
        autoDepth = std::make_unique<D3D9Surface>(this,
                                                  SurfaceDesc(p.AutoDepthStencilFormat, D3DUSAGE_DEPTHSTENCIL,
                                                              D3DPOOL_DEFAULT, p.BackBufferWidth, p.BackBufferHeight),
                                                  GlTarget{});
    }
    // Stored before PlaceOwnSurfaces because it and WindowHoldsOwnSurfaces read params, not p.
    params = p;
    PlaceOwnSurfaces(WindowHoldsOwnSurfaces());
    renderTarget = backBuffer.get();
    // Null when EnableAutoDepthStencil is off.
    depthStencil = autoDepth.get();
    SetDefaultDeviceState(&state, p.EnableAutoDepthStencil != FALSE, p.BackBufferWidth, p.BackBufferHeight);
    // New default state means everything must be sent to the backend again, and any open scene is
    // ended.
    dirty = kDirtyAll;
    inScene = false;
    return D3D_OK;
}

void D3D9Device::ReleaseOwnSurfaces()
{
    for (std::unique_ptr<D3D9Surface>* surface : {&backBuffer, &autoDepth}) {
        if (!*surface)
            continue;
        Forget(surface->get());
        // Only renderbuffers belong to the device; window targets use the window's buffers and
        // have nothing to delete.
        if ((*surface)->Target().kind == GlTarget::Kind::Renderbuffer)
            backend->DeleteRenderbuffer((*surface)->Target().name);
        surface->reset();
    }
}

bool D3D9Device::WindowHoldsOwnSurfaces() const
{
    // After a present the back buffer of a DISCARD swap chain holds nothing
    // worth keeping, which is all that the window's own buffers promise.
    const D3DPRESENT_PARAMETERS& p = params;
    // With no auto depth, D3DFMT_UNKNOWN is passed as the depth format.
    return p.SwapEffect == D3DSWAPEFFECT_DISCARD &&
           backend->WindowFits(p.BackBufferWidth, p.BackBufferHeight,
                               p.EnableAutoDepthStencil ? p.AutoDepthStencilFormat : D3DFMT_UNKNOWN);
}

// The back buffer and its depth surface are drawn straight into the window's
// buffers when those match them, so that Present has nothing to copy, and
// into renderbuffers otherwise.
void D3D9Device::PlaceOwnSurfaces(bool inWindow)
{
    const GlTarget::Kind kind = inWindow ? GlTarget::Kind::Window : GlTarget::Kind::Renderbuffer;
    // Nothing to do when the back buffer is already where it should be.
    if (backBuffer->Target().kind == kind)
        return;
    const D3DPRESENT_PARAMETERS& p = params;
    // Only D3DFMT_D24S8 marks the depth target as carrying stencil.
    const bool stencil = p.AutoDepthStencilFormat == D3DFMT_D24S8;
    if (inWindow) {
        // Leaving renderbuffers frees both; autoDepth is placed together with backBuffer, so it
        // holds a renderbuffer too.
        if (backBuffer->Target().kind == GlTarget::Kind::Renderbuffer) {
            backend->DeleteRenderbuffer(backBuffer->Target().name);
            if (autoDepth)
                backend->DeleteRenderbuffer(autoDepth->Target().name);
        }
        // Window targets carry name 0, since they are the window's buffers, not GL objects.
        backBuffer->Retarget({kind, 0, 0, 0, false});
        if (autoDepth)
            autoDepth->Retarget({kind, 0, 0, 0, stencil});
        return;
    }
    // Leaving the window in the middle of a frame keeps what was drawn so far;
    // the depth buffer is copied into one of the window's depth layout.
    const bool leaving = backBuffer->Target().kind == GlTarget::Kind::Window;
    backBuffer->Retarget(
        {kind, backend->CreateRenderbuffer(p.BackBufferFormat, p.BackBufferWidth, p.BackBufferHeight), 0, 0, false});
    if (autoDepth)
        autoDepth->Retarget(
            {kind,
             leaving ? backend->CreateWindowDepthRenderbuffer(p.BackBufferWidth, p.BackBufferHeight)
                     : backend->CreateRenderbuffer(p.AutoDepthStencilFormat, p.BackBufferWidth, p.BackBufferHeight),
             0, 0, stencil});
    // The colour and depth drawn into the window so far are copied into the new renderbuffers, so
    // the frame continues unchanged.
    if (leaving)
        backend->CopyWindowTo(backBuffer->Target(), autoDepth ? autoDepth->Target() : GlTarget{}, p.BackBufferWidth,
                              p.BackBufferHeight);
}

// ---- Cooperative level, reset, present ----------------------------------------------

HRESULT D3D9Device::TestCooperativeLevel()
{
    return swapChain.TestCooperativeLevel();
}

void D3D9Device::ForceLoss()
{
    swapChain.ForceLoss();
}

HRESULT D3D9Device::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters)
{
    // Refusals here log at Always, since a failed reset leaves the program without a usable
    // device.
    REFUSE_IF_AT(LogLevel::Always, !pPresentationParameters, D3DERR_INVALIDCALL, NoPresentParameters);
    REFUSE_IF_AT(LogLevel::Always, recording, D3DERR_INVALIDCALL, ResetWhileRecording);
    // Lost until its window is back.
    REFUSE_IF_AT(LogLevel::Always, swapChain.Lost() && swapChain.TestCooperativeLevel() == D3DERR_DEVICELOST,
                 D3DERR_DEVICELOST, ResetWhileLost);
    // Everything in the default pool, and every reference to the device's own
    // surfaces, must be gone first; a refused reset leaves the device waiting for one.
    const bool surfacesHeld =
        (backBuffer && backBuffer->HeldByApplication() > 0) || (autoDepth && autoDepth->HeldByApplication() > 0);
    // Marking the swap chain as waiting comes before the refusals below, so a blocked reset leaves
    // the device waiting for another one.
    if (resetBlockers > 0 || surfacesHeld)
        swapChain.WaitForReset();
    REFUSE_IF_AT(LogLevel::Always, resetBlockers > 0, D3DERR_INVALIDCALL, DefaultPoolObjectsAlive, resetBlockers);
    REFUSE_IF_AT(LogLevel::Always, surfacesHeld, D3DERR_INVALIDCALL, OwnSurfacesHeld);
    // Validation may change the copy; the caller's struct is overwritten only after the reset
    // succeeds.
    D3DPRESENT_PARAMETERS requested = *pPresentationParameters;
    // A refused reset leaves the program without a device: always say why.
    HRESULT hr =
        ValidatePresentParameters(&requested, *d3d, adapter, *drawable, !swapChain.HasWindow(), LogLevel::Always);
    if (SUCCEEDED(hr))
        hr = ApplyPresentParameters(requested, LogLevel::Always);
    // A failure after ReleaseOwnSurfaces has run leaves no back buffer, so the device is held in
    // the waiting state until the next reset.
    if (FAILED(hr)) {
        swapChain.WaitForReset();
        return hr;
    }
    *pPresentationParameters = requested;
    return D3D_OK;
}

HRESULT D3D9Device::Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                            const RGNDATA* pDirtyRegion)
{
    // Only a plain present of the whole back buffer to the device window is accepted; any
    // rectangle, override window or region is refused.
    REFUSE_IF(pSourceRect, D3DERR_INVALIDCALL, PresentRectNotEmulated);
    REFUSE_IF(pDestRect, D3DERR_INVALIDCALL, PresentRectNotEmulated);
    REFUSE_IF(hDestWindowOverride, D3DERR_INVALIDCALL, PresentWindowNotEmulated);
    REFUSE_IF(pDirtyRegion, D3DERR_INVALIDCALL, PresentRegionNotEmulated);
    REFUSE_IF(inScene, D3DERR_INVALIDCALL, PresentInScene);
    swapChain.CheckForLoss();
    // Loss is checked first, so a lost device returns D3DERR_DEVICELOST without drawing anything.
    if (!swapChain.Operational())
        return D3DERR_DEVICELOST;
    backend->PresentToWindow(backBuffer->Target(), params.BackBufferWidth, params.BackBufferHeight);
    // The window-fit test runs again after every present, so the surfaces move between the window
    // and renderbuffers as its answer changes.
    PlaceOwnSurfaces(WindowHoldsOwnSurfaces());
    swapChain.Pace();
    return D3D_OK;
}

HRESULT D3D9Device::GetDeviceCaps(D3DCAPS9* pCaps)
{
    return d3d->GetDeviceCaps(adapter, deviceType, pCaps);
}

void D3D9Device::SetCursorPosition(int X, int Y, DWORD)
{
    // The flags argument is ignored; X and Y go straight to SDL as global screen coordinates.
    SDL_WarpMouseGlobal(X, Y);
}

HRESULT D3D9Device::GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                                  IDirect3DSurface9** ppBackBuffer)
{
    REFUSE_IF(!ppBackBuffer, D3DERR_INVALIDCALL, NoSurfaceOut);
    // The device has just one swap chain with one mono back buffer, so only index 0 and
    // D3DBACKBUFFER_TYPE_MONO are accepted.
    REFUSE_IF(iSwapChain != 0, D3DERR_INVALIDCALL, NoSuchSwapChain, iSwapChain);
    REFUSE_IF(iBackBuffer != 0, D3DERR_INVALIDCALL, NoSuchBackBuffer, iBackBuffer);
    REFUSE_IF(Type != D3DBACKBUFFER_TYPE_MONO, D3DERR_INVALIDCALL, BackBufferNotMono, Type);
    backBuffer->AddRef();
    *ppBackBuffer = backBuffer.get();
    return D3D_OK;
}
