#include "platform/d3d9/d3d9_device.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/d3d9/d3d9_cube_texture.h"
#include "platform/d3d9/d3d9_formats.h"
#include "platform/d3d9/d3d9_object.h"
#include "platform/d3d9/d3d9_state_block.h"
#include "platform/d3d9/d3d9_texture.h"
#include "platform/d3d9/d3d9_vertex_buffer.h"
#include "platform/win32/native_window.h"
#include "platform/win32/debug_log.h"
#include "platform/win32/monitors.h"
#include "platform/win32/out_of_memory.h"

namespace {

UINT VertexCountOf(D3DPRIMITIVETYPE type, UINT primitives)
{
    switch (type) {
    case D3DPT_POINTLIST:
        return primitives;
    case D3DPT_LINELIST:
        return primitives * 2;
    case D3DPT_LINESTRIP:
        return primitives + 1;
    case D3DPT_TRIANGLELIST:
        return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitives + 2;
    default:
        return 0;
    }
}

UINT IntervalCount(UINT interval)
{
    switch (interval) {
    case D3DPRESENT_INTERVAL_IMMEDIATE:
        return 0;
    case D3DPRESENT_INTERVAL_TWO:
        return 2;
    case D3DPRESENT_INTERVAL_THREE:
        return 3;
    case D3DPRESENT_INTERVAL_FOUR:
        return 4;
    default:
        return 1;  // DEFAULT and ONE
    }
}

}  // namespace

HRESULT D3D9Device::Create(D3D9Object* d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                           D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device)
{
    const DWORD processing = behaviour & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                          D3DCREATE_MIXED_VERTEXPROCESSING);
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_MIXED_VERTEXPROCESSING)
        return Refuse(D3DERR_INVALIDCALL, __func__,
                      "processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != "
                      "D3DCREATE_HARDWARE_VERTEXPROCESSING && processing != D3DCREATE_MIXED_VERTEXPROCESSING");
    const HWND windowHandle = params->hDeviceWindow ? params->hDeviceWindow : focusWindow;
    std::unique_ptr<GlSurface> drawable = windowHandle ? GlSurfaceOf(windowHandle) : nullptr;
    if (!drawable)
        return Refuse(D3DERR_INVALIDCALL, __func__, "!drawable");
    SDL_Window* window = SdlWindowOf(windowHandle);

    D3D9Device* created = nullptr;
    HRESULT hr = OutOfMemoryAs(E_OUTOFMEMORY, [&] {
        created = new D3D9Device(d3d, adapter, type, behaviour, window, std::move(drawable));
        return D3D_OK;
    });
    if (FAILED(hr))
        return hr;
    hr = created->ValidatePresentParameters(params, LogLevel::Debug);
    if (SUCCEEDED(hr)) {
        created->backend = GlBackend::Create(*created->drawable);
        hr = created->backend ? created->ApplyPresentParameters(*params, LogLevel::Debug)
                              : Refuse(D3DERR_NOTAVAILABLE, __func__, "no OpenGL context for the window");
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
      window(deviceWindow),
      drawable(std::move(deviceSurface))
{
    d3d->AddRef();
    SetDefaultDeviceState(&state, false, 0, 0);
    SDL_AddEventWatch(WatchWindowEvents, this);
}

D3D9Device::~D3D9Device()
{
    SDL_DelEventWatch(WatchWindowEvents, this);
    if (backend) {
        ReleaseOwnSurfaces();
        backend.reset();
    }
    if (fullScreen)
        SDL_SetWindowFullscreen(window, 0);  // back to the desktop's mode
    d3d->Release();
}

HRESULT D3D9Device::ValidatePresentParameters(D3DPRESENT_PARAMETERS* p, LogLevel level) const
{
    if (p->SwapEffect < D3DSWAPEFFECT_DISCARD || p->SwapEffect > D3DSWAPEFFECT_COPY || p->BackBufferCount > 1 ||
        p->MultiSampleType != D3DMULTISAMPLE_NONE)
        return Refuse(D3DERR_INVALIDCALL, __func__,
                      "p->SwapEffect < D3DSWAPEFFECT_DISCARD || p->SwapEffect > D3DSWAPEFFECT_COPY || "
                      "p->BackBufferCount > 1 || p->MultiSampleType != D3DMULTISAMPLE_NONE",
                      level);
    if (p->EnableAutoDepthStencil && !IsDepthStencilFormat(p->AutoDepthStencilFormat))
        return Refuse(D3DERR_INVALIDCALL, __func__,
                      "p->EnableAutoDepthStencil && !IsDepthStencilFormat(p->AutoDepthStencilFormat)", level);
    if (p->Windowed) {
        if (p->FullScreen_RefreshRateInHz != 0)
            return Refuse(D3DERR_INVALIDCALL, __func__, "p->FullScreen_RefreshRateInHz != 0", level);
        if (p->PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT &&
            p->PresentationInterval != D3DPRESENT_INTERVAL_ONE &&
            p->PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE)
            return Refuse(D3DERR_INVALIDCALL, __func__,
                          "p->PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT && p->PresentationInterval != "
                          "D3DPRESENT_INTERVAL_ONE && p->PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE",
                          level);
        if (p->BackBufferFormat == D3DFMT_UNKNOWN)
            p->BackBufferFormat = D3DFMT_X8R8G8B8;
        // A zero size takes the window's.
        int width = 0;
        int height = 0;
        drawable->DrawableSize(&width, &height);
        if (p->BackBufferWidth == 0)
            p->BackBufferWidth = width > 0 ? static_cast<UINT>(width) : 1;
        if (p->BackBufferHeight == 0)
            p->BackBufferHeight = height > 0 ? static_cast<UINT>(height) : 1;
    } else {
        if (!window)
            return Refuse(D3DERR_INVALIDCALL, __func__, "full screen on a layer surface", level);
        switch (p->PresentationInterval) {
        case D3DPRESENT_INTERVAL_DEFAULT:
        case D3DPRESENT_INTERVAL_ONE:
        case D3DPRESENT_INTERVAL_TWO:
        case D3DPRESENT_INTERVAL_THREE:
        case D3DPRESENT_INTERVAL_FOUR:
        case D3DPRESENT_INTERVAL_IMMEDIATE:
            break;
        default:
            return Refuse(D3DERR_INVALIDCALL, __func__,
                          "PresentationInterval is not one of the D3DPRESENT_INTERVAL values", level);
        }
        SDL_DisplayMode mode;
        if (!d3d->FindMode(adapter, p->BackBufferWidth, p->BackBufferHeight, p->FullScreen_RefreshRateInHz,
                           d3d->DisplayFormat(adapter), &mode))
            return Refuse(D3DERR_INVALIDCALL, __func__,
                          "no full-screen mode of that size and refresh in the desktop's format", level);
    }
    if (!IsRenderTargetFormat(p->BackBufferFormat) || p->BackBufferWidth > d3d->MaxTextureSize() ||
        p->BackBufferHeight > d3d->MaxTextureSize())
        return Refuse(D3DERR_INVALIDCALL, __func__,
                      "!IsRenderTargetFormat(p->BackBufferFormat) || p->BackBufferWidth > d3d->MaxTextureSize() || "
                      "p->BackBufferHeight > d3d->MaxTextureSize()",
                      level);
    if (p->BackBufferCount == 0)
        p->BackBufferCount = 1;
    return D3D_OK;
}

HRESULT D3D9Device::ApplyPresentParameters(const D3DPRESENT_PARAMETERS& p, LogLevel level)
{
    ReleaseOwnSurfaces();
    if (!p.Windowed) {
        SDL_DisplayMode mode;
        Monitor monitor;
        d3d->FindMode(adapter, p.BackBufferWidth, p.BackBufferHeight, p.FullScreen_RefreshRateInHz,
                      d3d->DisplayFormat(adapter), &mode);
        const bool failed =
            !ScreenMonitor(static_cast<int>(adapter), &monitor) || ShowFullScreen(window, monitor, mode) != 0;
        if (failed)
            return Refuse(D3DERR_NOTAVAILABLE, __func__, SDL_GetError(), level);
        fullScreen = true;
    } else if (fullScreen) {
        LeaveFullScreen(window);
        fullScreen = false;
    }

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
    params = p;
    PlaceOwnSurfaces(WindowHoldsOwnSurfaces());
    renderTarget = backBuffer.get();
    depthStencil = autoDepth.get();
    SetDefaultDeviceState(&state, p.EnableAutoDepthStencil != FALSE, p.BackBufferWidth, p.BackBufferHeight);
    dirty = kDirtyAll;

    const UINT interval = IntervalCount(p.PresentationInterval);
    vsync = backend->SetSwapInterval(static_cast<int>(interval));
    lastPresent = std::chrono::steady_clock::now();
    inScene = false;
    status = Status::Operational;
    return D3D_OK;
}

void D3D9Device::ReleaseOwnSurfaces()
{
    for (std::unique_ptr<D3D9Surface>* surface : {&backBuffer, &autoDepth}) {
        if (!*surface)
            continue;
        Forget(surface->get());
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
    if (backBuffer->Target().kind == kind)
        return;
    const D3DPRESENT_PARAMETERS& p = params;
    const bool stencil = p.AutoDepthStencilFormat == D3DFMT_D24S8;
    if (inWindow) {
        if (backBuffer->Target().kind == GlTarget::Kind::Renderbuffer) {
            backend->DeleteRenderbuffer(backBuffer->Target().name);
            if (autoDepth)
                backend->DeleteRenderbuffer(autoDepth->Target().name);
        }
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
    if (leaving)
        backend->CopyWindowTo(backBuffer->Target(), autoDepth ? autoDepth->Target() : GlTarget{}, p.BackBufferWidth,
                              p.BackBufferHeight);
}

void D3D9Device::BindTargets()
{
    auto kindOf = [](const D3D9Surface* surface) { return surface ? surface->Target().kind : GlTarget::Kind::None; };
    // GL cannot pair the window's buffers with any other: such a pair moves
    // the device's own surfaces out of the window until the next present.
    const GlTarget::Kind colour = kindOf(renderTarget);
    const GlTarget::Kind depth = kindOf(depthStencil);
    if (colour != GlTarget::Kind::None && depth != GlTarget::Kind::None &&
        (colour == GlTarget::Kind::Window) != (depth == GlTarget::Kind::Window))
        PlaceOwnSurfaces(false);
    backend->SetTargets(renderTarget ? renderTarget->Target() : GlTarget{},
                        depthStencil ? depthStencil->Target() : GlTarget{});
}

// ---- Cooperative level, reset, present ----------------------------------------------

void D3D9Device::CheckForLoss()
{
    if (!fullScreen || status != Status::Operational)
        return;
    // Full screen loses the device when the window is minimised or the mode changes under it.
    Monitor monitor;
    SDL_DisplayMode current;
    const bool minimised = (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
    const bool modeChanged = ScreenMonitor(static_cast<int>(adapter), &monitor) &&
                             MonitorCurrentMode(monitor, &current) &&
                             (static_cast<UINT>(current.w) != params.BackBufferWidth ||
                              static_cast<UINT>(current.h) != params.BackBufferHeight);
    if (minimised || modeChanged) {
        status = Status::Lost;
        lossReported = false;
    }
}

// A full-screen window minimised (SDL minimises it when it loses the focus)
// loses the device at that moment: the application is paused until it comes
// back, so a loss looked for only at the next present would be missed.
int D3D9Device::WatchWindowEvents(void* device, SDL_Event* event)
{
    auto* self = static_cast<D3D9Device*>(device);
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_MINIMIZED && self->fullScreen &&
        event->window.windowID == SDL_GetWindowID(self->window) && self->status == Status::Operational)
        self->ForceLoss();
    return 1;
}

void D3D9Device::ForceLoss()
{
    status = Status::Lost;
    lossReported = false;
}

HRESULT D3D9Device::TestCooperativeLevel()
{
    CheckForLoss();
    switch (status) {
    case Status::Operational:
        return D3D_OK;
    case Status::NotReset:
        return D3DERR_DEVICENOTRESET;
    case Status::Lost:
        break;
    }
    const bool stillAway = fullScreen && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
    if (lossReported && !stillAway) {
        status = Status::NotReset;
        return D3DERR_DEVICENOTRESET;
    }
    lossReported = true;
    return D3DERR_DEVICELOST;
}

HRESULT D3D9Device::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters)
{
    if (!pPresentationParameters || recording)
        return Refuse(D3DERR_INVALIDCALL, __func__, "!pPresentationParameters || recording", LogLevel::Always);
    if (status == Status::Lost && TestCooperativeLevel() == D3DERR_DEVICELOST)
        return Refuse(D3DERR_DEVICELOST, __func__, "the device is lost until its window is back", LogLevel::Always);
    // Everything in the default pool, and every reference to the device's own
    // surfaces, must be gone first; a refused reset leaves the device waiting for one.
    const bool surfacesHeld =
        (backBuffer && backBuffer->HeldByApplication() > 0) || (autoDepth && autoDepth->HeldByApplication() > 0);
    if (resetBlockers > 0 || surfacesHeld) {
        status = Status::NotReset;
        return Refuse(D3DERR_INVALIDCALL, __func__, "resetBlockers > 0 || surfacesHeld", LogLevel::Always);
    }
    D3DPRESENT_PARAMETERS requested = *pPresentationParameters;
    // A refused reset leaves the program without a device: always say why.
    HRESULT hr = ValidatePresentParameters(&requested, LogLevel::Always);
    if (SUCCEEDED(hr))
        hr = ApplyPresentParameters(requested, LogLevel::Always);
    if (FAILED(hr)) {
        status = Status::NotReset;
        return hr;
    }
    *pPresentationParameters = requested;
    return D3D_OK;
}

void D3D9Device::PaceTo(UINT interval)
{
    const auto now = std::chrono::steady_clock::now();
    const UINT count = IntervalCount(interval);
    if (count == 0 || vsync) {
        lastPresent = now;
        return;
    }
    // No vsync from the driver: wait out the refresh periods ourselves.
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(static_cast<double>(count) / d3d->PacingRate(adapter)));
    const auto next = lastPresent + period;
    if (now < next) {
        std::this_thread::sleep_until(next);
        lastPresent = next;
    } else {
        lastPresent = now;
    }
}

HRESULT D3D9Device::Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                            const RGNDATA* pDirtyRegion)
{
    if (pSourceRect || pDestRect || hDestWindowOverride || pDirtyRegion || inScene)
        return Refuse(D3DERR_INVALIDCALL, __func__,
                      "pSourceRect || pDestRect || hDestWindowOverride || pDirtyRegion || inScene");
    CheckForLoss();
    if (status != Status::Operational)
        return D3DERR_DEVICELOST;
    backend->PresentToWindow(backBuffer->Target(), params.BackBufferWidth, params.BackBufferHeight);
    PlaceOwnSurfaces(WindowHoldsOwnSurfaces());
    PaceTo(params.PresentationInterval);
    return D3D_OK;
}

HRESULT D3D9Device::GetDeviceCaps(D3DCAPS9* pCaps)
{
    return d3d->GetDeviceCaps(adapter, deviceType, pCaps);
}

void D3D9Device::SetCursorPosition(int X, int Y, DWORD)
{
    SDL_WarpMouseGlobal(X, Y);
}

HRESULT D3D9Device::GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                                  IDirect3DSurface9** ppBackBuffer)
{
    if (!ppBackBuffer || iSwapChain != 0 || iBackBuffer != 0 || Type != D3DBACKBUFFER_TYPE_MONO)
        return Refuse(D3DERR_INVALIDCALL, __func__,
                      "!ppBackBuffer || iSwapChain != 0 || iBackBuffer != 0 || Type != D3DBACKBUFFER_TYPE_MONO");
    backBuffer->AddRef();
    *ppBackBuffer = backBuffer.get();
    return D3D_OK;
}

// ---- Resources ------------------------------------------------------------------------

HRESULT D3D9Device::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                  IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle)
{
    if (!ppTexture)
        return Refuse(D3DERR_INVALIDCALL, __func__, "!ppTexture");
    *ppTexture = nullptr;
    const UINT maxSize = d3d->MaxTextureSize();
    if (pSharedHandle || Width == 0 || Height == 0 || Width > maxSize || Height > maxSize)
        return Refuse(D3DERR_INVALIDCALL, __func__,
                      "pSharedHandle || Width == 0 || Height == 0 || Width > maxSize || Height > maxSize");
    if (Usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC))
        return Refuse(D3DERR_INVALIDCALL, __func__, "Usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC)");
    const bool isRenderTarget = (Usage & D3DUSAGE_RENDERTARGET) != 0;
    if (isRenderTarget ? !IsRenderTargetFormat(Format) : !IsTextureFormat(Format))
        return Refuse(D3DERR_INVALIDCALL, __func__,
                      "isRenderTarget ? !IsRenderTargetFormat(Format) : !IsTextureFormat(Format)");
    if (Pool != D3DPOOL_DEFAULT && (Pool != D3DPOOL_MANAGED || Usage != 0))
        return Refuse(D3DERR_INVALIDCALL, __func__,
                      "Pool != D3DPOOL_DEFAULT && (Pool != D3DPOOL_MANAGED || Usage != 0)");
    const UINT fullChain = FullMipChainLength(Width, Height);
    if (Levels > fullChain)
        return Refuse(D3DERR_INVALIDCALL, __func__, "Levels > fullChain");
    // Managed textures keep their copy in system memory; the rest live in video memory.
    const HRESULT outOfMemory = Pool == D3DPOOL_MANAGED ? E_OUTOFMEMORY : D3DERR_OUTOFVIDEOMEMORY;
    return OutOfMemoryAs(outOfMemory, [&] {
        auto* texture = new D3D9Texture(this, Width, Height, Levels == 0 ? fullChain : Levels, Usage, Format, Pool);
        if (texture->GlName() == 0) {
            texture->Release();
            return Refuse(D3DERR_OUTOFVIDEOMEMORY, __func__, "the driver has no memory for the texture");
        }
        *ppTexture = texture;
        return D3D_OK;
    });
}

HRESULT D3D9Device::CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle)
{
    if (!ppCubeTexture)
        return Refuse(D3DERR_INVALIDCALL, __func__, "!ppCubeTexture");
    *ppCubeTexture = nullptr;
    if (pSharedHandle || EdgeLength == 0 || EdgeLength > d3d->MaxTextureSize())
        return Refuse(D3DERR_INVALIDCALL, __func__,
                      "pSharedHandle || EdgeLength == 0 || EdgeLength > d3d->MaxTextureSize()");
    if ((Usage & ~D3DUSAGE_RENDERTARGET) || (Pool != D3DPOOL_DEFAULT && Pool != D3DPOOL_MANAGED))
        return Refuse(D3DERR_INVALIDCALL, __func__,
                      "(Usage & ~D3DUSAGE_RENDERTARGET) || (Pool != D3DPOOL_DEFAULT && Pool != D3DPOOL_MANAGED)");
    const bool isRenderTarget = (Usage & D3DUSAGE_RENDERTARGET) != 0;
    if (isRenderTarget ? (Pool != D3DPOOL_DEFAULT || !IsRenderTargetFormat(Format)) : !IsTextureFormat(Format))
        return Refuse(
            D3DERR_INVALIDCALL, __func__,
            "isRenderTarget ? (Pool != D3DPOOL_DEFAULT || !IsRenderTargetFormat(Format)) : !IsTextureFormat(Format)");
    const UINT fullChain = FullMipChainLength(EdgeLength, EdgeLength);
    if (Levels > fullChain)
        return Refuse(D3DERR_INVALIDCALL, __func__, "Levels > fullChain");
    return OutOfMemoryAs(E_OUTOFMEMORY, [&] {
        auto* cube = new D3D9CubeTexture(this, EdgeLength, Levels == 0 ? fullChain : Levels, Usage, Format, Pool);
        if (cube->GlName() == 0) {
            cube->Release();
            return Refuse(D3DERR_OUTOFVIDEOMEMORY, __func__, "the driver has no memory for the cube texture");
        }
        *ppCubeTexture = cube;
        return D3D_OK;
    });
}

HRESULT D3D9Device::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                       IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle)
{
    if (!ppVertexBuffer)
        return Refuse(D3DERR_INVALIDCALL, __func__, "!ppVertexBuffer");
    *ppVertexBuffer = nullptr;
    if (pSharedHandle || Length == 0 || (Usage & ~(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY)) ||
        (Pool != D3DPOOL_DEFAULT && Pool != D3DPOOL_MANAGED && Pool != D3DPOOL_SYSTEMMEM))
        return Refuse(D3DERR_INVALIDCALL, __func__,
                      "pSharedHandle || Length == 0 || (Usage & ~(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY)) || (Pool != "
                      "D3DPOOL_DEFAULT && Pool != D3DPOOL_MANAGED && Pool != D3DPOOL_SYSTEMMEM)");
    return OutOfMemoryAs(E_OUTOFMEMORY, [&] {
        *ppVertexBuffer = new D3D9VertexBuffer(this, Length, Usage, FVF, Pool);
        return D3D_OK;
    });
}

HRESULT D3D9Device::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                              D3DMULTISAMPLE_TYPE MultiSample, DWORD, BOOL,
                                              IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle)
{
    if (!ppSurface)
        return Refuse(D3DERR_INVALIDCALL, __func__, "!ppSurface");
    *ppSurface = nullptr;
    const UINT maxSize = d3d->MaxTextureSize();
    if (pSharedHandle || Width == 0 || Height == 0 || Width > maxSize || Height > maxSize ||
        !IsDepthStencilFormat(Format) || MultiSample != D3DMULTISAMPLE_NONE)
        return Refuse(D3DERR_INVALIDCALL, __func__,
                      "pSharedHandle || Width == 0 || Height == 0 || Width > maxSize || Height > maxSize || "
                      "!IsDepthStencilFormat(Format) || MultiSample != D3DMULTISAMPLE_NONE");
    return OutOfMemoryAs(E_OUTOFMEMORY, [&] {
        *ppSurface = new D3D9DepthSurface(this, Width, Height, Format);
        return D3D_OK;
    });
}

D3D9Surface* D3D9Device::SurfaceOf(IDirect3DSurface9* surface) const
{
    D3D9Surface* own = nullptr;
    if (auto* depth = dynamic_cast<D3D9DepthSurface*>(surface))
        own = depth->Surface();
    else
        own = dynamic_cast<D3D9Surface*>(surface);
    return own && own->Device() == this ? own : nullptr;
}

void D3D9Device::Forget(IDirect3DBaseTexture9* texture)
{
    auto clear = [texture](DeviceState& mirror) {
        for (IDirect3DBaseTexture9*& bound : mirror.textures)
            if (bound == texture)
                bound = nullptr;
    };
    dirty |= kDirtyProgram;
    clear(state);
    for (D3D9StateBlock* block : stateBlocks)
        clear(block->State());
}

void D3D9Device::Forget(D3D9VertexBuffer* buffer)
{
    auto clear = [buffer](DeviceState& mirror) {
        if (mirror.streamSource == buffer)
            mirror.streamSource = nullptr;
    };
    clear(state);
    for (D3D9StateBlock* block : stateBlocks)
        clear(block->State());
}

void D3D9Device::Forget(D3D9Surface* surface)
{
    if (renderTarget == surface)
        renderTarget = nullptr;
    if (depthStencil == surface)
        depthStencil = nullptr;
}

void D3D9Device::Untrack(D3D9StateBlock* block)
{
    stateBlocks.erase(block);
}

// ---- Targets and viewport -----------------------------------------------------------

HRESULT D3D9Device::SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget)
{
    D3D9Surface* surface = SurfaceOf(pRenderTarget);
    if (RenderTargetIndex != 0 || !surface || !(surface->Desc().Usage & D3DUSAGE_RENDERTARGET))
        return Refuse(D3DERR_INVALIDCALL, __func__,
                      "RenderTargetIndex != 0 || !surface || !(surface->Desc().Usage & D3DUSAGE_RENDERTARGET)");
    renderTarget = surface;
    // As in Direct3D 9, a new target brings a viewport covering all of it.
    state.viewport = {0, 0, surface->Desc().Width, surface->Desc().Height, 0.0f, 1.0f};
    dirty |= kDirtyConstants;
    return D3D_OK;
}

HRESULT D3D9Device::GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget)
{
    if (RenderTargetIndex != 0 || !ppRenderTarget)
        return Refuse(D3DERR_INVALIDCALL, __func__, "RenderTargetIndex != 0 || !ppRenderTarget");
    *ppRenderTarget = nullptr;
    if (!renderTarget)
        return D3DERR_NOTFOUND;
    *ppRenderTarget = renderTarget->Public();
    (*ppRenderTarget)->AddRef();
    return D3D_OK;
}

HRESULT D3D9Device::SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil)
{
    if (!pNewZStencil) {
        depthStencil = nullptr;
        return D3D_OK;
    }
    D3D9Surface* surface = SurfaceOf(pNewZStencil);
    if (!surface || !(surface->Desc().Usage & D3DUSAGE_DEPTHSTENCIL))
        return Refuse(D3DERR_INVALIDCALL, __func__, "!surface || !(surface->Desc().Usage & D3DUSAGE_DEPTHSTENCIL)");
    depthStencil = surface;
    return D3D_OK;
}

HRESULT D3D9Device::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface)
{
    if (!ppZStencilSurface)
        return Refuse(D3DERR_INVALIDCALL, __func__, "!ppZStencilSurface");
    *ppZStencilSurface = nullptr;
    if (!depthStencil)
        return D3DERR_NOTFOUND;
    *ppZStencilSurface = depthStencil->Public();
    (*ppZStencilSurface)->AddRef();
    return D3D_OK;
}

HRESULT D3D9Device::SetViewport(const D3DVIEWPORT9* pViewport)
{
    if (!pViewport || !renderTarget)
        return Refuse(D3DERR_INVALIDCALL, __func__, "!pViewport || !renderTarget");
    const D3DSURFACE_DESC& target = renderTarget->Desc();
    const D3DVIEWPORT9& v = *pViewport;
    if (v.Width == 0 || v.Height == 0 || v.X + v.Width > target.Width || v.Y + v.Height > target.Height ||
        !(v.MinZ >= 0.0f && v.MinZ <= 1.0f) || !(v.MaxZ >= 0.0f && v.MaxZ <= 1.0f))
        return Refuse(D3DERR_INVALIDCALL, __func__,
                      "v.Width == 0 || v.Height == 0 || v.X + v.Width > target.Width || v.Y + v.Height > target.Height "
                      "|| !(v.MinZ >= 0.0f && v.MinZ <= 1.0f) || !(v.MaxZ >= 0.0f && v.MaxZ <= 1.0f)");
    Target(kDirtyConstants).viewport = v;
    if (recording)
        recordingMask->viewport = true;
    return D3D_OK;
}

HRESULT D3D9Device::GetViewport(D3DVIEWPORT9* pViewport)
{
    if (!pViewport)
        return Refuse(D3DERR_INVALIDCALL, __func__, "!pViewport");
    *pViewport = state.viewport;
    return D3D_OK;
}

// ---- Scenes and clearing --------------------------------------------------------------

HRESULT D3D9Device::BeginScene()
{
    if (inScene)
        return Refuse(D3DERR_INVALIDCALL, __func__, "inScene");
    inScene = true;
    return D3D_OK;
}

HRESULT D3D9Device::EndScene()
{
    if (!inScene)
        return Refuse(D3DERR_INVALIDCALL, __func__, "!inScene");
    inScene = false;
    return D3D_OK;
}

HRESULT D3D9Device::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil)
{
    if (Flags == 0 || (Flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) || (Count > 0 && !pRects))
        return Refuse(D3DERR_INVALIDCALL, __func__,
                      "Flags == 0 || (Flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) || (Count > 0 "
                      "&& !pRects)");
    if ((Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthStencil)
        return Refuse(D3DERR_INVALIDCALL, __func__, "(Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthStencil");
    if ((Flags & D3DCLEAR_STENCIL) && !depthStencil->Target().hasStencil)
        return Refuse(D3DERR_INVALIDCALL, __func__, "(Flags & D3DCLEAR_STENCIL) && !depthStencil->Target().hasStencil");
    if (!renderTarget && (Flags & D3DCLEAR_TARGET))
        return Refuse(D3DERR_INVALIDCALL, __func__, "!renderTarget && (Flags & D3DCLEAR_TARGET)");
    if (status != Status::Operational)
        return D3D_OK;
    backend->MakeCurrent();
    BindTargets();
    // Direct3D clears the viewport, or the given rectangles inside it.
    const D3DVIEWPORT9& v = state.viewport;
    const RECT viewport{static_cast<LONG>(v.X), static_cast<LONG>(v.Y), static_cast<LONG>(v.X + v.Width),
                        static_cast<LONG>(v.Y + v.Height)};
    const float z = std::clamp(Z, 0.0f, 1.0f);
    if (Count == 0) {
        backend->Clear(Flags, Color, z, Stencil, viewport);
        return D3D_OK;
    }
    for (DWORD i = 0; i < Count; ++i) {
        const RECT r{std::max(pRects[i].x1, viewport.left), std::max(pRects[i].y1, viewport.top),
                     std::min(pRects[i].x2, viewport.right), std::min(pRects[i].y2, viewport.bottom)};
        if (r.left < r.right && r.top < r.bottom)
            backend->Clear(Flags, Color, z, Stencil, r);
    }
    return D3D_OK;
}

// ---- State setters ----------------------------------------------------------------------

HRESULT D3D9Device::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix)
{
    const int slot = TransformSlotOf(State);
    if (slot < 0 || !pMatrix)
        return Refuse(D3DERR_INVALIDCALL, __func__, "slot < 0 || !pMatrix");
    Target(kDirtyConstants).transforms[slot] = *pMatrix;
    if (recording)
        recordingMask->transforms.set(static_cast<size_t>(slot));
    return D3D_OK;
}

HRESULT D3D9Device::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix)
{
    const int slot = TransformSlotOf(State);
    if (slot < 0 || !pMatrix)
        return Refuse(D3DERR_INVALIDCALL, __func__, "slot < 0 || !pMatrix");
    *pMatrix = state.transforms[slot];
    return D3D_OK;
}

HRESULT D3D9Device::SetMaterial(const D3DMATERIAL9* pMaterial)
{
    if (!pMaterial)
        return Refuse(D3DERR_INVALIDCALL, __func__, "!pMaterial");
    Target(kDirtyConstants).material = *pMaterial;
    if (recording)
        recordingMask->material = true;
    return D3D_OK;
}

HRESULT D3D9Device::SetLight(DWORD Index, const D3DLIGHT9* pLight)
{
    if (!pLight || pLight->Type < D3DLIGHT_POINT || pLight->Type > D3DLIGHT_DIRECTIONAL)
        return Refuse(D3DERR_INVALIDCALL, __func__,
                      "!pLight || pLight->Type < D3DLIGHT_POINT || pLight->Type > D3DLIGHT_DIRECTIONAL");
    auto [slot, inserted] =
        Target(kDirtyProgram | kDirtyConstants).lights.try_emplace(Index, LightSlot{*pLight, false});
    if (!inserted)
        slot->second.light = *pLight;
    if (recording)
        recordingMask->lights[Index] = true;
    return D3D_OK;
}

HRESULT D3D9Device::LightEnable(DWORD Index, BOOL Enable)
{
    auto [slot, inserted] =
        Target(kDirtyProgram | kDirtyConstants).lights.try_emplace(Index, LightSlot{DefaultLight(), false});
    (void)inserted;
    slot->second.enabled = Enable != FALSE;
    if (recording)
        recordingMask->lightEnables[Index] = true;
    return D3D_OK;
}

HRESULT D3D9Device::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value)
{
    if (State >= kRenderStateCount)
        return Refuse(D3DERR_INVALIDCALL, __func__, "State >= kRenderStateCount");
    Target(kDirtyProgram | kDirtyConstants | kDirtyOutput).renderStates[State] = Value;
    if (recording)
        recordingMask->renderStates.set(State);
    return D3D_OK;
}

HRESULT D3D9Device::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue)
{
    if (State >= kRenderStateCount || !pValue)
        return Refuse(D3DERR_INVALIDCALL, __func__, "State >= kRenderStateCount || !pValue");
    *pValue = state.renderStates[State];
    return D3D_OK;
}

HRESULT D3D9Device::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture)
{
    if (Stage >= kSamplerCount)
        return Refuse(D3DERR_INVALIDCALL, __func__, "Stage >= kSamplerCount");
    if (pTexture) {
        const DeviceChild* child = dynamic_cast<D3D9Texture*>(pTexture);
        if (!child)
            child = dynamic_cast<D3D9CubeTexture*>(pTexture);
        if (!child || child->Device() != this)
            return Refuse(D3DERR_INVALIDCALL, __func__, "!child || child->Device() != this");
    }
    Target(Stage == 0 ? kDirtyProgram : 0u).textures[Stage] = pTexture;
    if (recording)
        recordingMask->textures.set(Stage);
    return D3D_OK;
}

HRESULT D3D9Device::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value)
{
    if (Stage >= kTextureStageCount || Type == 0 || Type >= kStageStateCount)
        return Refuse(D3DERR_INVALIDCALL, __func__,
                      "Stage >= kTextureStageCount || Type == 0 || Type >= kStageStateCount");
    Target(Stage == 0 ? kDirtyProgram : 0u).stageStates[Stage][Type] = Value;
    if (recording)
        recordingMask->stageStates.set(Stage * kStageStateCount + Type);
    return D3D_OK;
}

HRESULT D3D9Device::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value)
{
    if (Sampler >= kSamplerCount || Type == 0 || Type >= kSamplerStateCount)
        return Refuse(D3DERR_INVALIDCALL, __func__,
                      "Sampler >= kSamplerCount || Type == 0 || Type >= kSamplerStateCount");
    Target(Sampler == 0 ? kDirtySampler : 0u).samplerStates[Sampler][Type] = Value;
    if (recording)
        recordingMask->samplerStates.set(Sampler * kSamplerStateCount + Type);
    return D3D_OK;
}

HRESULT D3D9Device::SetFVF(DWORD FVF)
{
    Target(kDirtyProgram).fvf = FVF;
    if (recording)
        recordingMask->fvf = true;
    return D3D_OK;
}

HRESULT D3D9Device::SetVertexShader(IDirect3DVertexShader9* pShader)
{
    if (pShader)
        return Refuse(D3DERR_INVALIDCALL, __func__, "pShader is not null: only the fixed function is emulated");
    return D3D_OK;
}

HRESULT D3D9Device::SetPixelShader(IDirect3DPixelShader9* pShader)
{
    if (pShader)
        return Refuse(D3DERR_INVALIDCALL, __func__, "pShader is not null: only the fixed function is emulated");
    return D3D_OK;
}

HRESULT D3D9Device::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                                    UINT Stride)
{
    if (StreamNumber != 0)
        return Refuse(D3DERR_INVALIDCALL, __func__, "StreamNumber != 0");
    auto* buffer = dynamic_cast<D3D9VertexBuffer*>(pStreamData);
    if (pStreamData && (!buffer || buffer->Device() != this))
        return Refuse(D3DERR_INVALIDCALL, __func__, "pStreamData && (!buffer || buffer->Device() != this)");
    DeviceState& target = Target(0);
    target.streamSource = buffer;
    target.streamOffset = OffsetInBytes;
    target.streamStride = Stride;
    if (recording)
        recordingMask->streamSource = true;
    return D3D_OK;
}

// ---- State blocks -------------------------------------------------------------------------

HRESULT D3D9Device::CreateStateBlock(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB)
{
    if (!ppSB)
        return Refuse(D3DERR_INVALIDCALL, __func__, "!ppSB");
    *ppSB = nullptr;
    if (Type != D3DSBT_ALL || recording)
        return Refuse(D3DERR_INVALIDCALL, __func__, "Type != D3DSBT_ALL || recording");
    return OutOfMemoryAs(E_OUTOFMEMORY, [&] {
        auto* block = new D3D9StateBlock(this);
        block->Mask() = StateMask::All(state);
        CaptureInto(block);
        *ppSB = block;
        return D3D_OK;
    });
}

HRESULT D3D9Device::BeginStateBlock()
{
    if (recording)
        return Refuse(D3DERR_INVALIDCALL, __func__, "recording");
    const HRESULT hr = OutOfMemoryAs(E_OUTOFMEMORY, [&] {
        recording = new D3D9StateBlock(this);
        return D3D_OK;
    });
    if (FAILED(hr))
        return hr;
    recordingState = &recording->State();
    recordingMask = &recording->Mask();
    return D3D_OK;
}

HRESULT D3D9Device::EndStateBlock(IDirect3DStateBlock9** ppSB)
{
    if (!ppSB || !recording)
        return Refuse(D3DERR_INVALIDCALL, __func__, "!ppSB || !recording");
    *ppSB = recording;
    recording = nullptr;
    recordingState = nullptr;
    recordingMask = nullptr;
    return D3D_OK;
}

HRESULT D3D9Device::CaptureInto(D3D9StateBlock* block)
{
    if (recording)
        return Refuse(D3DERR_INVALIDCALL, __func__, "recording");
    DeviceState& saved = block->State();
    const StateMask& mask = block->Mask();
    for (DWORD i = 0; i < kRenderStateCount; ++i)
        if (mask.renderStates.test(i))
            saved.renderStates[i] = state.renderStates[i];
    for (DWORD stage = 0; stage < kTextureStageCount; ++stage)
        for (DWORD type = 0; type < kStageStateCount; ++type)
            if (mask.stageStates.test(stage * kStageStateCount + type))
                saved.stageStates[stage][type] = state.stageStates[stage][type];
    for (DWORD sampler = 0; sampler < kSamplerCount; ++sampler) {
        for (DWORD type = 0; type < kSamplerStateCount; ++type)
            if (mask.samplerStates.test(sampler * kSamplerStateCount + type))
                saved.samplerStates[sampler][type] = state.samplerStates[sampler][type];
        if (mask.textures.test(sampler))
            saved.textures[sampler] = state.textures[sampler];
    }
    for (int slot = 0; slot < kTransformSlotCount; ++slot)
        if (mask.transforms.test(static_cast<size_t>(slot)))
            saved.transforms[slot] = state.transforms[slot];
    for (const auto& [index, held] : mask.lights) {
        const auto found = state.lights.find(index);
        saved.lights[index].light = found != state.lights.end() ? found->second.light : DefaultLight();
    }
    for (const auto& [index, held] : mask.lightEnables) {
        const auto found = state.lights.find(index);
        saved.lights[index].enabled = found != state.lights.end() && found->second.enabled;
    }
    if (mask.material)
        saved.material = state.material;
    if (mask.fvf)
        saved.fvf = state.fvf;
    if (mask.streamSource) {
        saved.streamSource = state.streamSource;
        saved.streamOffset = state.streamOffset;
        saved.streamStride = state.streamStride;
    }
    if (mask.viewport)
        saved.viewport = state.viewport;
    return D3D_OK;
}

HRESULT D3D9Device::ApplyFrom(D3D9StateBlock* block)
{
    // Through the setters, so that applying while recording is recorded.
    const DeviceState& saved = block->State();
    const StateMask& mask = block->Mask();
    for (DWORD i = 0; i < kRenderStateCount; ++i)
        if (mask.renderStates.test(i))
            SetRenderState(static_cast<D3DRENDERSTATETYPE>(i), saved.renderStates[i]);
    for (DWORD stage = 0; stage < kTextureStageCount; ++stage)
        for (DWORD type = 1; type < kStageStateCount; ++type)
            if (mask.stageStates.test(stage * kStageStateCount + type))
                SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type),
                                     saved.stageStates[stage][type]);
    for (DWORD sampler = 0; sampler < kSamplerCount; ++sampler) {
        for (DWORD type = 1; type < kSamplerStateCount; ++type)
            if (mask.samplerStates.test(sampler * kSamplerStateCount + type))
                SetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(type), saved.samplerStates[sampler][type]);
        if (mask.textures.test(sampler))
            SetTexture(sampler, saved.textures[sampler]);
    }
    static const D3DTRANSFORMSTATETYPE kSlots[kTransformSlotCount] = {
        D3DTS_WORLD,    D3DTS_VIEW,     D3DTS_PROJECTION, D3DTS_TEXTURE0, D3DTS_TEXTURE1, D3DTS_TEXTURE2,
        D3DTS_TEXTURE3, D3DTS_TEXTURE4, D3DTS_TEXTURE5,   D3DTS_TEXTURE6, D3DTS_TEXTURE7};
    for (int slot = 0; slot < kTransformSlotCount; ++slot)
        if (mask.transforms.test(static_cast<size_t>(slot)))
            SetTransform(kSlots[slot], &saved.transforms[slot]);
    for (const auto& [index, held] : mask.lights)
        SetLight(index, &saved.lights.at(index).light);
    for (const auto& [index, held] : mask.lightEnables)
        LightEnable(index, saved.lights.at(index).enabled);
    if (mask.material)
        SetMaterial(&saved.material);
    if (mask.fvf)
        SetFVF(saved.fvf);
    if (mask.streamSource)
        SetStreamSource(0, saved.streamSource, saved.streamOffset, saved.streamStride);
    if (mask.viewport)
        SetViewport(&saved.viewport);
    return D3D_OK;
}

// ---- Drawing -------------------------------------------------------------------------------

TextureKind D3D9Device::BoundTexture(unsigned* glName) const
{
    IDirect3DBaseTexture9* texture = state.textures[0];
    if (auto* flat = dynamic_cast<D3D9Texture*>(texture)) {
        *glName = flat->GlName();
        return TextureKind::Texture2D;
    }
    if (auto* cube = dynamic_cast<D3D9CubeTexture*>(texture)) {
        *glName = cube->GlName();
        return TextureKind::Cube;
    }
    *glName = 0;
    return TextureKind::None;
}

HRESULT D3D9Device::PrepareDraw(DWORD fvf, UINT stride, VertexLayout* layout)
{
    if (recording || !renderTarget)
        return Refuse(D3DERR_INVALIDCALL, __func__, "recording || !renderTarget");
    if (!VertexLayoutOf(fvf, state.stageStates[0][D3DTSS_TEXCOORDINDEX] & 0xFFFF, layout) ||
        stride < layout->minimumStride)
        return Refuse(D3DERR_INVALIDCALL, __func__,
                      "!VertexLayoutOf(fvf, state.stageStates[0][D3DTSS_TEXCOORDINDEX] & 0xFFFF, layout) || stride < "
                      "layout->minimumStride");

    // Rebuild only what the setters since the last draw have touched.
    if (dirty & kDirtyProgram) {
        textureKind = BoundTexture(&textureName);
        keyValid = BuildFixedFunctionKey(state, fvf, textureKind, &key);
    }
    if (!keyValid)
        return Refuse(D3DERR_INVALIDCALL, __func__, "!keyValid");
    if (dirty & kDirtyConstants)
        BuildFixedFunctionConstants(state, &constants);
    if (dirty & kDirtyOutput) {
        const DWORD* rs = state.renderStates;
        outputState.depthTest = rs[D3DRS_ZENABLE] != D3DZB_FALSE;
        outputState.depthFunc = rs[D3DRS_ZFUNC];
        outputState.depthWrite = rs[D3DRS_ZWRITEENABLE] != FALSE;
        outputState.cullMode = rs[D3DRS_CULLMODE];
        outputState.fillMode = rs[D3DRS_FILLMODE];
        outputState.blend = rs[D3DRS_ALPHABLENDENABLE] != FALSE;
        outputState.srcBlend = rs[D3DRS_SRCBLEND];
        outputState.destBlend = rs[D3DRS_DESTBLEND];
        outputState.blendOp = rs[D3DRS_BLENDOP];
        outputState.colourWriteMask = rs[D3DRS_COLORWRITEENABLE] & 0xF;
    }
    if (dirty & kDirtySampler) {
        const DWORD* sampler = state.samplerStates[0];
        samplerSettings.addressU = sampler[D3DSAMP_ADDRESSU];
        samplerSettings.addressV = sampler[D3DSAMP_ADDRESSV];
        samplerSettings.addressW = sampler[D3DSAMP_ADDRESSW];
        samplerSettings.magFilter = sampler[D3DSAMP_MAGFILTER];
        samplerSettings.minFilter = sampler[D3DSAMP_MINFILTER];
        samplerSettings.mipFilter = sampler[D3DSAMP_MIPFILTER];
        samplerSettings.borderColour = sampler[D3DSAMP_BORDERCOLOR];
    }
    dirty = 0;
    if (key.texture == TextureKind::Texture2D) {
        // As Direct3D 9 does, with a mip filter or without: the largest level
        // sampled is the one D3DSAMP_MAXMIPLEVEL names.
        auto* texture = static_cast<D3D9Texture*>(state.textures[0]);
        const DWORD firstLevel = state.samplerStates[0][D3DSAMP_MAXMIPLEVEL];
        if (samplerSettings.mipFilter != D3DTEXF_NONE || firstLevel > 0) {
            const HRESULT prepared = texture->PrepareMipLevels();
            if (FAILED(prepared))
                return prepared;
        }
        texture->SampleFromLevel(firstLevel);
    }

    // Flushed in a fixed order; the backend skips what GL already holds.
    OutputState output = outputState;
    output.depthTest = output.depthTest && depthStencil != nullptr;
    backend->MakeCurrent();
    if (!backend->UseProgram(key))
        return D3DERR_DRIVERINTERNALERROR;
    BindTargets();
    backend->SetViewport(state.viewport);
    backend->SetOutputState(output);
    backend->SetTexture(key.texture, textureName);
    if (key.texture != TextureKind::None)
        backend->SetSampler(samplerSettings);
    backend->SetConstants(constants);
    return D3D_OK;
}

HRESULT D3D9Device::DrawFromMemory(D3DPRIMITIVETYPE type, UINT primitiveCount, const uint8_t* vertices,
                                   UINT vertexBytes, UINT stride, const void* indices, bool index32, DWORD fvf)
{
    const UINT count = VertexCountOf(type, primitiveCount);
    if (count == 0 || !vertices)
        return Refuse(D3DERR_INVALIDCALL, __func__, "count == 0 || !vertices");
    if (status != Status::Operational)
        return D3D_OK;  // a lost device accepts draws and shows nothing
    VertexLayout layout;
    const HRESULT hr = PrepareDraw(fvf, stride, &layout);
    if (FAILED(hr))
        return hr;
    backend->Draw(type, count, layout, stride, vertices, vertexBytes, indices, index32);
    return D3D_OK;
}

HRESULT D3D9Device::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount)
{
    const D3D9VertexBuffer* buffer = static_cast<D3D9VertexBuffer*>(state.streamSource);
    const UINT stride = state.streamStride;
    const UINT count = VertexCountOf(PrimitiveType, PrimitiveCount);
    if (!buffer || buffer->Locked() || stride == 0 || count == 0)
        return Refuse(D3DERR_INVALIDCALL, __func__, "!buffer || buffer->Locked() || stride == 0 || count == 0");
    const uint64_t first = state.streamOffset + static_cast<uint64_t>(StartVertex) * stride;
    const uint64_t bytes = static_cast<uint64_t>(count) * stride;
    if (first + bytes > buffer->Data().size())
        return Refuse(D3DERR_INVALIDCALL, __func__, "first + bytes > buffer->Data().size()");
    return DrawFromMemory(PrimitiveType, PrimitiveCount, buffer->Data().data() + first, static_cast<UINT>(bytes),
                          stride, nullptr, false, state.fvf);
}

HRESULT D3D9Device::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                    const void* pVertexStreamZeroData, UINT VertexStreamZeroStride)
{
    if (PrimitiveCount == 0)
        return D3D_OK;
    const UINT count = VertexCountOf(PrimitiveType, PrimitiveCount);
    const HRESULT hr =
        DrawFromMemory(PrimitiveType, PrimitiveCount, static_cast<const uint8_t*>(pVertexStreamZeroData),
                       count * VertexStreamZeroStride, VertexStreamZeroStride, nullptr, false, state.fvf);
    // Direct3D 9 leaves stream 0 unset after a draw from memory.
    state.streamSource = nullptr;
    state.streamOffset = state.streamStride = 0;
    return hr;
}

HRESULT D3D9Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                           UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                           const void* pVertexStreamZeroData, UINT VertexStreamZeroStride)
{
    if (PrimitiveCount == 0)
        return D3D_OK;
    if (!pIndexData || NumVertices == 0 || (IndexDataFormat != D3DFMT_INDEX16 && IndexDataFormat != D3DFMT_INDEX32))
        return Refuse(D3DERR_INVALIDCALL, __func__,
                      "!pIndexData || NumVertices == 0 || (IndexDataFormat != D3DFMT_INDEX16 && IndexDataFormat != "
                      "D3DFMT_INDEX32)");
    const UINT count = VertexCountOf(PrimitiveType, PrimitiveCount);
    const uint64_t end = static_cast<uint64_t>(MinVertexIndex) + NumVertices;
    // An index past the vertices given would make GL read outside them.
    const bool index32 = IndexDataFormat == D3DFMT_INDEX32;
    for (UINT i = 0; i < count; ++i) {
        const uint32_t index =
            index32 ? static_cast<const uint32_t*>(pIndexData)[i] : static_cast<const uint16_t*>(pIndexData)[i];
        if (index < MinVertexIndex || index >= end)
            return Refuse(D3DERR_INVALIDCALL, __func__, "index < MinVertexIndex || index >= end");
    }
    const HRESULT hr = DrawFromMemory(PrimitiveType, PrimitiveCount, static_cast<const uint8_t*>(pVertexStreamZeroData),
                                      static_cast<UINT>(end * VertexStreamZeroStride), VertexStreamZeroStride,
                                      pIndexData, index32, state.fvf);
    state.streamSource = nullptr;
    state.streamOffset = state.streamStride = 0;
    return hr;
}

// ---- Test hooks -------------------------------------------------------------------------------

HRESULT D3D9Device::ReadPixels(IDirect3DSurface9* surface, const RECT& rect, D3DCOLOR* out)
{
    D3D9Surface* own = SurfaceOf(surface);
    if (!own || !(own->Desc().Usage & D3DUSAGE_RENDERTARGET))
        return Refuse(D3DERR_INVALIDCALL, __func__, "!own || !(own->Desc().Usage & D3DUSAGE_RENDERTARGET)");
    const D3DSURFACE_DESC& desc = own->Desc();
    if (rect.left < 0 || rect.top < 0 || rect.left >= rect.right || rect.top >= rect.bottom ||
        static_cast<UINT>(rect.right) > desc.Width || static_cast<UINT>(rect.bottom) > desc.Height)
        return Refuse(D3DERR_INVALIDCALL, __func__,
                      "rect.left < 0 || rect.top < 0 || rect.left >= rect.right || rect.top >= rect.bottom || "
                      "static_cast<UINT>(rect.right) > desc.Width || static_cast<UINT>(rect.bottom) > desc.Height");
    backend->ReadPixels(own->Target(), rect, out);
    return D3D_OK;
}
