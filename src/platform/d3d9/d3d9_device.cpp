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
    REFUSE_IF(processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
                  processing != D3DCREATE_MIXED_VERTEXPROCESSING,
              D3DERR_INVALIDCALL, NotOneVertexProcessing, behaviour);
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
    hr = created->ValidatePresentParameters(params, LogLevel::Debug);
    if (SUCCEEDED(hr)) {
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
    REFUSE_IF_AT(level, p->SwapEffect < D3DSWAPEFFECT_DISCARD || p->SwapEffect > D3DSWAPEFFECT_COPY, D3DERR_INVALIDCALL,
                 UnknownSwapEffect, p->SwapEffect);
    REFUSE_IF_AT(level, p->BackBufferCount > 1, D3DERR_INVALIDCALL, SeveralBackBuffers, p->BackBufferCount);
    REFUSE_IF_AT(level, p->MultiSampleType != D3DMULTISAMPLE_NONE, D3DERR_INVALIDCALL, Multisampled,
                 p->MultiSampleType);
    REFUSE_IF_AT(level, p->EnableAutoDepthStencil && !IsDepthStencilFormat(p->AutoDepthStencilFormat),
                 D3DERR_INVALIDCALL, AutoDepthFormatUnknown, p->AutoDepthStencilFormat);
    if (p->Windowed) {
        REFUSE_IF_AT(level, p->FullScreen_RefreshRateInHz != 0, D3DERR_INVALIDCALL, WindowedWithRefreshRate,
                     p->FullScreen_RefreshRateInHz);
        REFUSE_IF_AT(level,
                     p->PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT &&
                         p->PresentationInterval != D3DPRESENT_INTERVAL_ONE &&
                         p->PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE,
                     D3DERR_INVALIDCALL, WindowedIntervalUnsupported, p->PresentationInterval);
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
        REFUSE_IF_AT(level, !window, D3DERR_INVALIDCALL, FullScreenOnLayerSurface);
        switch (p->PresentationInterval) {
        case D3DPRESENT_INTERVAL_DEFAULT:
        case D3DPRESENT_INTERVAL_ONE:
        case D3DPRESENT_INTERVAL_TWO:
        case D3DPRESENT_INTERVAL_THREE:
        case D3DPRESENT_INTERVAL_FOUR:
        case D3DPRESENT_INTERVAL_IMMEDIATE:
            break;
        default:
            return REFUSAL(level, D3DERR_INVALIDCALL, IntervalUnknown,
                           "PresentationInterval is not a D3DPRESENT_INTERVAL value", p->PresentationInterval);
        }
        SDL_DisplayMode mode;
        REFUSE_IF_AT(level,
                     !d3d->FindMode(adapter, p->BackBufferWidth, p->BackBufferHeight, p->FullScreen_RefreshRateInHz,
                                    d3d->DisplayFormat(adapter), &mode),
                     D3DERR_INVALIDCALL, NoSuchFullScreenMode, p->BackBufferWidth, p->BackBufferHeight,
                     p->FullScreen_RefreshRateInHz);
    }
    REFUSE_IF_AT(level, !IsRenderTargetFormat(p->BackBufferFormat), D3DERR_INVALIDCALL, BackBufferFormatUnknown,
                 p->BackBufferFormat);
    REFUSE_IF_AT(level, p->BackBufferWidth > d3d->MaxTextureSize(), D3DERR_INVALIDCALL, BackBufferTooLarge,
                 p->BackBufferWidth, d3d->MaxTextureSize());
    REFUSE_IF_AT(level, p->BackBufferHeight > d3d->MaxTextureSize(), D3DERR_INVALIDCALL, BackBufferTooLarge,
                 p->BackBufferHeight, d3d->MaxTextureSize());
    if (p->BackBufferCount == 0)
        p->BackBufferCount = 1;
    return D3D_OK;
}

HRESULT D3D9Device::ApplyPresentParameters(const D3DPRESENT_PARAMETERS& p, LogLevel level)
{
    ReleaseOwnSurfaces();
    if (!p.Windowed) {
        SDL_DisplayMode mode;
        SDL_DisplayMode desktop;
        const int display = static_cast<int>(adapter);
        d3d->FindMode(adapter, p.BackBufferWidth, p.BackBufferHeight, p.FullScreen_RefreshRateInHz,
                      d3d->DisplayFormat(adapter), &mode);
        SDL_GetDesktopDisplayMode(display, &desktop);
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
        // Change the display's mode only where the chosen one differs from the desktop's.
        const bool desktopMode =
            mode.w == desktop.w && mode.h == desktop.h && mode.refresh_rate == desktop.refresh_rate;
        int failed = 0;
        if (desktopMode) {
            failed = SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            failed = SDL_SetWindowDisplayMode(window, &mode) || SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
        }
        REFUSE_IF_AT(level, failed, D3DERR_NOTAVAILABLE, FullScreenNotTaken, SDL_GetError());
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
    SDL_DisplayMode current;
    const bool minimised = (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
    const bool modeChanged = SDL_GetCurrentDisplayMode(static_cast<int>(adapter), &current) == 0 &&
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
    REFUSE_IF_AT(LogLevel::Always, !pPresentationParameters, D3DERR_INVALIDCALL, NoPresentParameters);
    REFUSE_IF_AT(LogLevel::Always, recording, D3DERR_INVALIDCALL, ResetWhileRecording);
    // Lost until its window is back.
    REFUSE_IF_AT(LogLevel::Always, status == Status::Lost && TestCooperativeLevel() == D3DERR_DEVICELOST,
                 D3DERR_DEVICELOST, ResetWhileLost);
    // Everything in the default pool, and every reference to the device's own
    // surfaces, must be gone first; a refused reset leaves the device waiting for one.
    const bool surfacesHeld =
        (backBuffer && backBuffer->HeldByApplication() > 0) || (autoDepth && autoDepth->HeldByApplication() > 0);
    if (resetBlockers > 0 || surfacesHeld)
        status = Status::NotReset;
    REFUSE_IF_AT(LogLevel::Always, resetBlockers > 0, D3DERR_INVALIDCALL, DefaultPoolObjectsAlive, resetBlockers);
    REFUSE_IF_AT(LogLevel::Always, surfacesHeld, D3DERR_INVALIDCALL, OwnSurfacesHeld);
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
    REFUSE_IF(pSourceRect, D3DERR_INVALIDCALL, PresentRectNotEmulated);
    REFUSE_IF(pDestRect, D3DERR_INVALIDCALL, PresentRectNotEmulated);
    REFUSE_IF(hDestWindowOverride, D3DERR_INVALIDCALL, PresentWindowNotEmulated);
    REFUSE_IF(pDirtyRegion, D3DERR_INVALIDCALL, PresentRegionNotEmulated);
    REFUSE_IF(inScene, D3DERR_INVALIDCALL, PresentInScene);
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
    REFUSE_IF(!ppBackBuffer, D3DERR_INVALIDCALL, NoSurfaceOut);
    REFUSE_IF(iSwapChain != 0, D3DERR_INVALIDCALL, NoSuchSwapChain, iSwapChain);
    REFUSE_IF(iBackBuffer != 0, D3DERR_INVALIDCALL, NoSuchBackBuffer, iBackBuffer);
    REFUSE_IF(Type != D3DBACKBUFFER_TYPE_MONO, D3DERR_INVALIDCALL, BackBufferNotMono, Type);
    backBuffer->AddRef();
    *ppBackBuffer = backBuffer.get();
    return D3D_OK;
}

// ---- Resources ------------------------------------------------------------------------

HRESULT D3D9Device::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                  IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle)
{
    REFUSE_IF(!ppTexture, D3DERR_INVALIDCALL, NoTextureOut);
    *ppTexture = nullptr;
    const UINT maxSize = d3d->MaxTextureSize();
    REFUSE_IF(pSharedHandle, D3DERR_INVALIDCALL, SharedHandleNotEmulated);
    REFUSE_IF(Width == 0, D3DERR_INVALIDCALL, TextureSizeZero, Width, Height);
    REFUSE_IF(Height == 0, D3DERR_INVALIDCALL, TextureSizeZero, Width, Height);
    REFUSE_IF(Width > maxSize, D3DERR_INVALIDCALL, TextureTooLarge, Width, maxSize);
    REFUSE_IF(Height > maxSize, D3DERR_INVALIDCALL, TextureTooLarge, Height, maxSize);
    REFUSE_IF(Usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC), D3DERR_INVALIDCALL, TextureUsageUnsupported, Usage);
    const bool isRenderTarget = (Usage & D3DUSAGE_RENDERTARGET) != 0;
    REFUSE_IF(isRenderTarget && !IsRenderTargetFormat(Format), D3DERR_INVALIDCALL, TargetFormatUnsupported, Format);
    REFUSE_IF(!isRenderTarget && !IsTextureFormat(Format), D3DERR_INVALIDCALL, TextureFormatUnsupported, Format);
    REFUSE_IF(Pool != D3DPOOL_DEFAULT && Pool != D3DPOOL_MANAGED, D3DERR_INVALIDCALL, PoolUnsupported, Pool);
    REFUSE_IF(Pool == D3DPOOL_MANAGED && Usage != 0, D3DERR_INVALIDCALL, ManagedWithUsage, Usage);
    const UINT fullChain = FullMipChainLength(Width, Height);
    REFUSE_IF(Levels > fullChain, D3DERR_INVALIDCALL, MoreLevelsThanChain, Levels, fullChain);
    // Managed textures keep their copy in system memory; the rest live in video memory.
    const HRESULT outOfMemory = Pool == D3DPOOL_MANAGED ? E_OUTOFMEMORY : D3DERR_OUTOFVIDEOMEMORY;
    return OutOfMemoryAs(outOfMemory, [&] {
        auto* texture = new D3D9Texture(this, Width, Height, Levels == 0 ? fullChain : Levels, Usage, Format, Pool);
        if (texture->GlName() == 0) {
            texture->Release();
            return REFUSAL(LogLevel::Debug, D3DERR_OUTOFVIDEOMEMORY, DriverOutOfMemory, "texture->GlName() == 0", Width,
                           Height);
        }
        *ppTexture = texture;
        return D3D_OK;
    });
}

HRESULT D3D9Device::CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle)
{
    REFUSE_IF(!ppCubeTexture, D3DERR_INVALIDCALL, NoTextureOut);
    *ppCubeTexture = nullptr;
    REFUSE_IF(pSharedHandle, D3DERR_INVALIDCALL, SharedHandleNotEmulated);
    REFUSE_IF(EdgeLength == 0, D3DERR_INVALIDCALL, TextureSizeZero, EdgeLength);
    REFUSE_IF(EdgeLength > d3d->MaxTextureSize(), D3DERR_INVALIDCALL, TextureTooLarge, EdgeLength,
              d3d->MaxTextureSize());
    REFUSE_IF(Usage & ~D3DUSAGE_RENDERTARGET, D3DERR_INVALIDCALL, TextureUsageUnsupported, Usage);
    REFUSE_IF(Pool != D3DPOOL_DEFAULT && Pool != D3DPOOL_MANAGED, D3DERR_INVALIDCALL, PoolUnsupported, Pool);
    const bool isRenderTarget = (Usage & D3DUSAGE_RENDERTARGET) != 0;
    REFUSE_IF(isRenderTarget && Pool != D3DPOOL_DEFAULT, D3DERR_INVALIDCALL, TargetNotInDefaultPool, Pool);
    REFUSE_IF(isRenderTarget && !IsRenderTargetFormat(Format), D3DERR_INVALIDCALL, TargetFormatUnsupported, Format);
    REFUSE_IF(!isRenderTarget && !IsTextureFormat(Format), D3DERR_INVALIDCALL, TextureFormatUnsupported, Format);
    const UINT fullChain = FullMipChainLength(EdgeLength, EdgeLength);
    REFUSE_IF(Levels > fullChain, D3DERR_INVALIDCALL, MoreLevelsThanChain, Levels, fullChain);
    return OutOfMemoryAs(E_OUTOFMEMORY, [&] {
        auto* cube = new D3D9CubeTexture(this, EdgeLength, Levels == 0 ? fullChain : Levels, Usage, Format, Pool);
        if (cube->GlName() == 0) {
            cube->Release();
            return REFUSAL(LogLevel::Debug, D3DERR_OUTOFVIDEOMEMORY, DriverOutOfMemory, "cube->GlName() == 0",
                           EdgeLength);
        }
        *ppCubeTexture = cube;
        return D3D_OK;
    });
}

HRESULT D3D9Device::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                       IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle)
{
    REFUSE_IF(!ppVertexBuffer, D3DERR_INVALIDCALL, NoBufferOut);
    *ppVertexBuffer = nullptr;
    REFUSE_IF(pSharedHandle, D3DERR_INVALIDCALL, SharedHandleNotEmulated);
    REFUSE_IF(Length == 0, D3DERR_INVALIDCALL, BufferLengthZero);
    REFUSE_IF(Usage & ~(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY), D3DERR_INVALIDCALL, BufferUsageUnsupported, Usage);
    REFUSE_IF(Pool != D3DPOOL_DEFAULT && Pool != D3DPOOL_MANAGED && Pool != D3DPOOL_SYSTEMMEM, D3DERR_INVALIDCALL,
              PoolUnsupported, Pool);
    return OutOfMemoryAs(E_OUTOFMEMORY, [&] {
        *ppVertexBuffer = new D3D9VertexBuffer(this, Length, Usage, FVF, Pool);
        return D3D_OK;
    });
}

HRESULT D3D9Device::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                              D3DMULTISAMPLE_TYPE MultiSample, DWORD, BOOL,
                                              IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle)
{
    REFUSE_IF(!ppSurface, D3DERR_INVALIDCALL, NoSurfaceOut);
    *ppSurface = nullptr;
    const UINT maxSize = d3d->MaxTextureSize();
    REFUSE_IF(pSharedHandle, D3DERR_INVALIDCALL, SharedHandleNotEmulated);
    REFUSE_IF(Width == 0, D3DERR_INVALIDCALL, TextureSizeZero, Width, Height);
    REFUSE_IF(Height == 0, D3DERR_INVALIDCALL, TextureSizeZero, Width, Height);
    REFUSE_IF(Width > maxSize, D3DERR_INVALIDCALL, TextureTooLarge, Width, maxSize);
    REFUSE_IF(Height > maxSize, D3DERR_INVALIDCALL, TextureTooLarge, Height, maxSize);
    REFUSE_IF(!IsDepthStencilFormat(Format), D3DERR_INVALIDCALL, DepthFormatUnsupported, Format);
    REFUSE_IF(MultiSample != D3DMULTISAMPLE_NONE, D3DERR_INVALIDCALL, Multisampled, MultiSample);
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
    REFUSE_IF(RenderTargetIndex != 0, D3DERR_INVALIDCALL, NoSuchRenderTarget, RenderTargetIndex);
    REFUSE_IF(!surface, D3DERR_INVALIDCALL, SurfaceNotOfDevice, pRenderTarget);
    REFUSE_IF(!(surface->Desc().Usage & D3DUSAGE_RENDERTARGET), D3DERR_INVALIDCALL, SurfaceNotRenderTarget,
              surface->Desc().Usage);
    renderTarget = surface;
    // As in Direct3D 9, a new target brings a viewport covering all of it.
    state.viewport = {0, 0, surface->Desc().Width, surface->Desc().Height, 0.0f, 1.0f};
    dirty |= kDirtyConstants;
    return D3D_OK;
}

HRESULT D3D9Device::GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget)
{
    REFUSE_IF(RenderTargetIndex != 0, D3DERR_INVALIDCALL, NoSuchRenderTarget, RenderTargetIndex);
    REFUSE_IF(!ppRenderTarget, D3DERR_INVALIDCALL, NoSurfaceOut);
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
    REFUSE_IF(!surface, D3DERR_INVALIDCALL, SurfaceNotOfDevice, pNewZStencil);
    REFUSE_IF(!(surface->Desc().Usage & D3DUSAGE_DEPTHSTENCIL), D3DERR_INVALIDCALL, SurfaceNotDepthStencil,
              surface->Desc().Usage);
    depthStencil = surface;
    return D3D_OK;
}

HRESULT D3D9Device::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface)
{
    REFUSE_IF(!ppZStencilSurface, D3DERR_INVALIDCALL, NoSurfaceOut);
    *ppZStencilSurface = nullptr;
    if (!depthStencil)
        return D3DERR_NOTFOUND;
    *ppZStencilSurface = depthStencil->Public();
    (*ppZStencilSurface)->AddRef();
    return D3D_OK;
}

HRESULT D3D9Device::SetViewport(const D3DVIEWPORT9* pViewport)
{
    REFUSE_IF(!pViewport, D3DERR_INVALIDCALL, NoViewport);
    REFUSE_IF(!renderTarget, D3DERR_INVALIDCALL, NoRenderTarget);
    const D3DSURFACE_DESC& target = renderTarget->Desc();
    const D3DVIEWPORT9& v = *pViewport;
    REFUSE_IF(v.Width == 0, D3DERR_INVALIDCALL, ViewportEmpty, v.Width, v.Height);
    REFUSE_IF(v.Height == 0, D3DERR_INVALIDCALL, ViewportEmpty, v.Width, v.Height);
    REFUSE_IF(v.X + v.Width > target.Width, D3DERR_INVALIDCALL, ViewportOutsideTarget, v.X, v.Width, target.Width);
    REFUSE_IF(v.Y + v.Height > target.Height, D3DERR_INVALIDCALL, ViewportOutsideTarget, v.Y, v.Height, target.Height);
    REFUSE_IF(!(v.MinZ >= 0.0f && v.MinZ <= 1.0f), D3DERR_INVALIDCALL, ViewportDepthOutOfRange, v.MinZ);
    REFUSE_IF(!(v.MaxZ >= 0.0f && v.MaxZ <= 1.0f), D3DERR_INVALIDCALL, ViewportDepthOutOfRange, v.MaxZ);
    Target(kDirtyConstants).viewport = v;
    if (recording)
        recordingMask->viewport = true;
    return D3D_OK;
}

HRESULT D3D9Device::GetViewport(D3DVIEWPORT9* pViewport)
{
    REFUSE_IF(!pViewport, D3DERR_INVALIDCALL, NoViewport);
    *pViewport = state.viewport;
    return D3D_OK;
}

// ---- Scenes and clearing --------------------------------------------------------------

HRESULT D3D9Device::BeginScene()
{
    REFUSE_IF(inScene, D3DERR_INVALIDCALL, SceneAlreadyBegun);
    inScene = true;
    return D3D_OK;
}

HRESULT D3D9Device::EndScene()
{
    REFUSE_IF(!inScene, D3DERR_INVALIDCALL, SceneNotBegun);
    inScene = false;
    return D3D_OK;
}

HRESULT D3D9Device::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil)
{
    REFUSE_IF(Flags == 0, D3DERR_INVALIDCALL, ClearNothing);
    REFUSE_IF(Flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL), D3DERR_INVALIDCALL, ClearFlagsUnknown,
              Flags);
    REFUSE_IF(Count > 0 && !pRects, D3DERR_INVALIDCALL, NoClearRects, Count);
    REFUSE_IF((Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthStencil, D3DERR_INVALIDCALL, NoDepthStencil,
              Flags);
    REFUSE_IF((Flags & D3DCLEAR_STENCIL) && !depthStencil->Target().hasStencil, D3DERR_INVALIDCALL, NoStencil);
    REFUSE_IF(!renderTarget && (Flags & D3DCLEAR_TARGET), D3DERR_INVALIDCALL, NoRenderTarget);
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
    REFUSE_IF(slot < 0, D3DERR_INVALIDCALL, TransformNotKept, State);
    REFUSE_IF(!pMatrix, D3DERR_INVALIDCALL, NoMatrix);
    Target(kDirtyConstants).transforms[slot] = *pMatrix;
    if (recording)
        recordingMask->transforms.set(static_cast<size_t>(slot));
    return D3D_OK;
}

HRESULT D3D9Device::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix)
{
    const int slot = TransformSlotOf(State);
    REFUSE_IF(slot < 0, D3DERR_INVALIDCALL, TransformNotKept, State);
    REFUSE_IF(!pMatrix, D3DERR_INVALIDCALL, NoMatrix);
    *pMatrix = state.transforms[slot];
    return D3D_OK;
}

HRESULT D3D9Device::SetMaterial(const D3DMATERIAL9* pMaterial)
{
    REFUSE_IF(!pMaterial, D3DERR_INVALIDCALL, NoMaterial);
    Target(kDirtyConstants).material = *pMaterial;
    if (recording)
        recordingMask->material = true;
    return D3D_OK;
}

HRESULT D3D9Device::SetLight(DWORD Index, const D3DLIGHT9* pLight)
{
    REFUSE_IF(!pLight, D3DERR_INVALIDCALL, NoLight);
    REFUSE_IF(pLight->Type < D3DLIGHT_POINT || pLight->Type > D3DLIGHT_DIRECTIONAL, D3DERR_INVALIDCALL,
              LightTypeUnknown, pLight->Type);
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
    REFUSE_IF(State >= kRenderStateCount, D3DERR_INVALIDCALL, RenderStateUnknown, State);
    Target(kDirtyProgram | kDirtyConstants | kDirtyOutput).renderStates[State] = Value;
    if (recording)
        recordingMask->renderStates.set(State);
    return D3D_OK;
}

HRESULT D3D9Device::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue)
{
    REFUSE_IF(State >= kRenderStateCount, D3DERR_INVALIDCALL, RenderStateUnknown, State);
    REFUSE_IF(!pValue, D3DERR_INVALIDCALL, NoValueOut);
    *pValue = state.renderStates[State];
    return D3D_OK;
}

HRESULT D3D9Device::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture)
{
    REFUSE_IF(Stage >= kSamplerCount, D3DERR_INVALIDCALL, SamplerOutOfRange, Stage);
    if (pTexture) {
        const DeviceChild* child = dynamic_cast<D3D9Texture*>(pTexture);
        if (!child)
            child = dynamic_cast<D3D9CubeTexture*>(pTexture);
        REFUSE_IF(!child, D3DERR_INVALIDCALL, TextureNotOurs, pTexture);
        REFUSE_IF(child->Device() != this, D3DERR_INVALIDCALL, TextureOfAnotherDevice, pTexture);
    }
    Target(Stage == 0 ? kDirtyProgram : 0u).textures[Stage] = pTexture;
    if (recording)
        recordingMask->textures.set(Stage);
    return D3D_OK;
}

HRESULT D3D9Device::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value)
{
    REFUSE_IF(Stage >= kTextureStageCount, D3DERR_INVALIDCALL, StageOutOfRange, Stage);
    REFUSE_IF(Type == 0 || Type >= kStageStateCount, D3DERR_INVALIDCALL, StageStateUnknown, Type);
    Target(Stage == 0 ? kDirtyProgram : 0u).stageStates[Stage][Type] = Value;
    if (recording)
        recordingMask->stageStates.set(Stage * kStageStateCount + Type);
    return D3D_OK;
}

HRESULT D3D9Device::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value)
{
    REFUSE_IF(Sampler >= kSamplerCount, D3DERR_INVALIDCALL, SamplerOutOfRange, Sampler);
    REFUSE_IF(Type == 0 || Type >= kSamplerStateCount, D3DERR_INVALIDCALL, SamplerStateUnknown, Type);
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
    // Only the fixed function is emulated.
    REFUSE_IF(pShader, D3DERR_INVALIDCALL, ShadersNotEmulated);
    return D3D_OK;
}

HRESULT D3D9Device::SetPixelShader(IDirect3DPixelShader9* pShader)
{
    REFUSE_IF(pShader, D3DERR_INVALIDCALL, ShadersNotEmulated);
    return D3D_OK;
}

HRESULT D3D9Device::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                                    UINT Stride)
{
    REFUSE_IF(StreamNumber != 0, D3DERR_INVALIDCALL, StreamOutOfRange, StreamNumber);
    auto* buffer = dynamic_cast<D3D9VertexBuffer*>(pStreamData);
    REFUSE_IF(pStreamData && !buffer, D3DERR_INVALIDCALL, BufferNotOurs, pStreamData);
    REFUSE_IF(buffer && buffer->Device() != this, D3DERR_INVALIDCALL, BufferOfAnotherDevice, pStreamData);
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
    REFUSE_IF(!ppSB, D3DERR_INVALIDCALL, NoStateBlockOut);
    *ppSB = nullptr;
    REFUSE_IF(Type != D3DSBT_ALL, D3DERR_INVALIDCALL, StateBlockTypeUnsupported, Type);
    REFUSE_IF(recording, D3DERR_INVALIDCALL, StateBlockWhileRecording);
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
    REFUSE_IF(recording, D3DERR_INVALIDCALL, StateBlockWhileRecording);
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
    REFUSE_IF(!ppSB, D3DERR_INVALIDCALL, NoStateBlockOut);
    REFUSE_IF(!recording, D3DERR_INVALIDCALL, NotRecording);
    *ppSB = recording;
    recording = nullptr;
    recordingState = nullptr;
    recordingMask = nullptr;
    return D3D_OK;
}

HRESULT D3D9Device::CaptureInto(D3D9StateBlock* block)
{
    REFUSE_IF(recording, D3DERR_INVALIDCALL, StateBlockWhileRecording);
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
    REFUSE_IF(recording, D3DERR_INVALIDCALL, DrawWhileRecording);
    REFUSE_IF(!renderTarget, D3DERR_INVALIDCALL, NoRenderTarget);
    REFUSE_IF(!VertexLayoutOf(fvf, state.stageStates[0][D3DTSS_TEXCOORDINDEX] & 0xFFFF, layout), D3DERR_INVALIDCALL,
              VertexFormatUnsupported, fvf, state.stageStates[0][D3DTSS_TEXCOORDINDEX]);
    REFUSE_IF(stride < layout->minimumStride, D3DERR_INVALIDCALL, StrideTooSmall, stride, layout->minimumStride);

    // Rebuild only what the setters since the last draw have touched.
    if (dirty & kDirtyProgram) {
        textureKind = BoundTexture(&textureName);
        keyValid = BuildFixedFunctionKey(state, fvf, textureKind, &key);
    }
    REFUSE_IF(!keyValid, D3DERR_INVALIDCALL, StateOutsideFixedFunction);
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
    REFUSE_IF(count == 0, D3DERR_INVALIDCALL, PrimitiveTypeUnknown, type);
    REFUSE_IF(!vertices, D3DERR_INVALIDCALL, NoVertices);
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
    REFUSE_IF(!buffer, D3DERR_INVALIDCALL, NoStreamSource);
    REFUSE_IF(buffer->Locked(), D3DERR_INVALIDCALL, StreamSourceLocked);
    REFUSE_IF(stride == 0, D3DERR_INVALIDCALL, StrideZero);
    REFUSE_IF(count == 0, D3DERR_INVALIDCALL, PrimitiveTypeUnknown, PrimitiveType, PrimitiveCount);
    const uint64_t first = state.streamOffset + static_cast<uint64_t>(StartVertex) * stride;
    const uint64_t bytes = static_cast<uint64_t>(count) * stride;
    REFUSE_IF(first + bytes > buffer->Data().size(), D3DERR_INVALIDCALL, DrawPastBuffer, first, bytes,
              buffer->Data().size());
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
    REFUSE_IF(!pIndexData, D3DERR_INVALIDCALL, NoIndices);
    REFUSE_IF(NumVertices == 0, D3DERR_INVALIDCALL, NoVertices);
    REFUSE_IF(IndexDataFormat != D3DFMT_INDEX16 && IndexDataFormat != D3DFMT_INDEX32, D3DERR_INVALIDCALL,
              IndexFormatUnknown, IndexDataFormat);
    const UINT count = VertexCountOf(PrimitiveType, PrimitiveCount);
    const uint64_t end = static_cast<uint64_t>(MinVertexIndex) + NumVertices;
    // An index past the vertices given would make GL read outside them.
    const bool index32 = IndexDataFormat == D3DFMT_INDEX32;
    for (UINT i = 0; i < count; ++i) {
        const uint32_t index =
            index32 ? static_cast<const uint32_t*>(pIndexData)[i] : static_cast<const uint16_t*>(pIndexData)[i];
        REFUSE_IF(index < MinVertexIndex || index >= end, D3DERR_INVALIDCALL, IndexOutsideVertices, i, index,
                  MinVertexIndex, end);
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
    REFUSE_IF(!own, D3DERR_INVALIDCALL, SurfaceNotOfDevice, surface);
    REFUSE_IF(!(own->Desc().Usage & D3DUSAGE_RENDERTARGET), D3DERR_INVALIDCALL, SurfaceNotRenderTarget,
              own->Desc().Usage);
    const D3DSURFACE_DESC& desc = own->Desc();
    REFUSE_IF(rect.left < 0 || rect.top < 0, D3DERR_INVALIDCALL, ReadRectOutside, rect.left, rect.top);
    REFUSE_IF(rect.left >= rect.right || rect.top >= rect.bottom, D3DERR_INVALIDCALL, ReadRectEmpty, rect.left,
              rect.top, rect.right, rect.bottom);
    REFUSE_IF(static_cast<UINT>(rect.right) > desc.Width || static_cast<UINT>(rect.bottom) > desc.Height,
              D3DERR_INVALIDCALL, ReadRectOutside, rect.right, rect.bottom, desc.Width, desc.Height);
    backend->ReadPixels(own->Target(), rect, out);
    return D3D_OK;
}
