/*
 * Checks a D3DPRESENT_PARAMETERS block in a fixed order and fills in the zeros left in it,
 * refusing at the first check that fails and logging at `level`. Windowed parameters take a
 * missing size from the drawable and a missing format as X8R8G8B8. Full-screen parameters must
 * name a mode the adapter reports in the desktop's format. Both paths then reach the render-target
 * format and size checks, so defaulted values are checked too.
 */
#include "platform/d3d9/d3d9_present_parameters.h"

#include <SDL2/SDL.h>

#include "platform/d3d9/d3d9_formats.h"
#include "platform/d3d9/d3d9_object.h"
#include "platform/d3d9/gl_surface.h"

HRESULT ValidatePresentParameters(D3DPRESENT_PARAMETERS* p, const D3D9Object& d3d, UINT adapter, GlSurface& drawable,
                                  bool layerSurface, LogLevel level)
{
    // Only values from DISCARD to COPY pass, and this is checked before anything in the block is
    // changed.
    REFUSE_IF_AT(level, p->SwapEffect < D3DSWAPEFFECT_DISCARD || p->SwapEffect > D3DSWAPEFFECT_COPY, D3DERR_INVALIDCALL,
                 UnknownSwapEffect, p->SwapEffect);
    // Zero is accepted here; it becomes one at the very end.
    REFUSE_IF_AT(level, p->BackBufferCount > 1, D3DERR_INVALIDCALL, SeveralBackBuffers, p->BackBufferCount);
    REFUSE_IF_AT(level, p->MultiSampleType != D3DMULTISAMPLE_NONE, D3DERR_INVALIDCALL, Multisampled,
                 p->MultiSampleType);
    // The depth format is looked at only when an automatic depth surface is asked for.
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
        // The format is filled before the render-target check below, so the default is checked
        // along with any value the application gave.
        if (p->BackBufferFormat == D3DFMT_UNKNOWN)
            p->BackBufferFormat = D3DFMT_X8R8G8B8;
        // A zero size takes the window's.
        int width = 0;
        int height = 0;
        // Width and height are completed separately: a request of 640 by 0 keeps 640 and takes the
        // drawable's height, and a drawable reporting 0 by 480 yields 1 by 480.
        drawable.DrawableSize(&width, &height);
        if (p->BackBufferWidth == 0)
            p->BackBufferWidth = width > 0 ? static_cast<UINT>(width) : 1;
        if (p->BackBufferHeight == 0)
            p->BackBufferHeight = height > 0 ? static_cast<UINT>(height) : 1;
    } else {
        // A layer surface has no window of its own to make full screen.
        REFUSE_IF_AT(level, layerSurface, D3DERR_INVALIDCALL, FullScreenOnLayerSurface);
        // Full screen also accepts intervals TWO to FOUR, which the windowed branch refuses.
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
        // The mode found is used only for this check; refresh 0 matches any rate.
        SDL_DisplayMode mode;
        REFUSE_IF_AT(level,
                     !d3d.FindMode(adapter, p->BackBufferWidth, p->BackBufferHeight, p->FullScreen_RefreshRateInHz,
                                   d3d.DisplayFormat(adapter), &mode),
                     D3DERR_INVALIDCALL, NoSuchFullScreenMode, p->BackBufferWidth, p->BackBufferHeight,
                     p->FullScreen_RefreshRateInHz);
    }
    REFUSE_IF_AT(level, !IsRenderTargetFormat(p->BackBufferFormat), D3DERR_INVALIDCALL, BackBufferFormatUnknown,
                 p->BackBufferFormat);
    // Each side is checked on its own: with a limit of 4096, 8192 by 100 is refused.
    REFUSE_IF_AT(level, p->BackBufferWidth > d3d.MaxTextureSize(), D3DERR_INVALIDCALL, BackBufferTooLarge,
                 p->BackBufferWidth, d3d.MaxTextureSize());
    REFUSE_IF_AT(level, p->BackBufferHeight > d3d.MaxTextureSize(), D3DERR_INVALIDCALL, BackBufferTooLarge,
                 p->BackBufferHeight, d3d.MaxTextureSize());
    // This is filled last, so the count of one is in place only when every check has passed.
    if (p->BackBufferCount == 0)
        p->BackBufferCount = 1;
    return D3D_OK;
}
