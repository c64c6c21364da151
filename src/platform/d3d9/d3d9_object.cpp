/*
 * Implements the IDirect3D9 object on top of SDL and the GL backend. Adapters are the monitors
 * reported by ScreenMonitors, and display modes come from SDL and are mapped to Direct3D formats
 * by FormatOfDisplayMode. Capability checks answer from the layer's fixed format lists and the
 * driver probed once in Create. Most queries refuse an unknown adapter index first, and device
 * creation is handed to D3D9Device::Create once its arguments pass. FindMode, DisplayFormat and
 * PacingRate are const lookups over the same monitors.
 */
#include "platform/d3d9/d3d9_object.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/d3d9/d3d9_device.h"
#include "platform/d3d9/d3d9_display.h"
#include "platform/d3d9/d3d9_formats.h"
#include "platform/win32/debug_log.h"
#include "platform/win32/monitors.h"

namespace {

// Back buffers are 32-bit renderbuffers whatever the display; Present converts
// them to the display's format, so a 16-bit desktop is an adapter format too.
bool IsAdapterFormat(D3DFORMAT format)
{
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5;
}

// An adapter is a monitor of the screen we draw on.
std::vector<SDL_DisplayMode> AdapterModes(UINT adapter)
{
    // An unknown adapter gives an empty list, so its mode count is 0 and no mode can be
    // enumerated.
    Monitor monitor;
    return ScreenMonitor(static_cast<int>(adapter), &monitor) ? MonitorModes(monitor) : std::vector<SDL_DisplayMode>{};
}

}  // namespace

D3DFORMAT FormatOfDisplayMode(Uint32 sdlFormat)
{
    // All four 32-bit SDL layouts, alpha or not, map to X8R8G8B8; any unlisted layout gives
    // D3DFMT_UNKNOWN and so matches no query for a real format.
    switch (sdlFormat) {
    case SDL_PIXELFORMAT_RGB888:
    case SDL_PIXELFORMAT_ARGB8888:
    case SDL_PIXELFORMAT_RGBX8888:
    case SDL_PIXELFORMAT_BGR888:
        return D3DFMT_X8R8G8B8;
    case SDL_PIXELFORMAT_RGB565:
        return D3DFMT_R5G6B5;
    case SDL_PIXELFORMAT_RGB555:
        return D3DFMT_X1R5G5B5;
    case SDL_PIXELFORMAT_ARGB2101010:
        return D3DFMT_A2R10G10B10;
    default:
        return D3DFMT_UNKNOWN;
    }
}

IDirect3D9* Direct3DCreate9(UINT SDKVersion)
{
    // A caller built against another SDK version gets nullptr and no object.
    if (SDKVersion != D3D_SDK_VERSION)
        return nullptr;
    return D3D9Object::Create();
}

D3D9Object* D3D9Object::Create()
{
    // The window layer keeps the display open for the rest of the process.
    if (!OpenDisplay())
        return nullptr;
    D3D9Object* object = new D3D9Object();
    object->driver = GlBackend::ProbeDriver();
    // With no monitor there is no adapter, so the new object is released and creation fails.
    if (ScreenMonitors().empty()) {
        object->Release();
        return nullptr;
    }
    return object;
}

bool D3D9Object::Offers(D3DDEVTYPE type) const
{
    // A driver that is not usable offers no device type; the reference type is offered only over a
    // software rasteriser.
    if (!driver.usable)
        return false;
    return type == D3DDEVTYPE_HAL || (type == D3DDEVTYPE_REF && driver.softwareRasteriser);
}

bool D3D9Object::HasAdapter(UINT adapter) const
{
    // The monitor list is queried on every call, so the adapter count follows the current screen.
    return adapter < ScreenMonitors().size();
}

UINT D3D9Object::GetAdapterCount()
{
    return static_cast<UINT>(ScreenMonitors().size());
}

HRESULT D3D9Object::GetAdapterIdentifier(UINT Adapter, DWORD, D3DADAPTER_IDENTIFIER9* pIdentifier)
{
    REFUSE_IF(!HasAdapter(Adapter), D3DERR_INVALIDCALL, NoSuchAdapter, Adapter);
    REFUSE_IF(!pIdentifier, D3DERR_INVALIDCALL, NoIdentifierOut);
    // The record is zeroed first, so fields not written here stay zero, and snprintf truncates
    // each string to its field.
    std::memset(pIdentifier, 0, sizeof(*pIdentifier));
    std::snprintf(pIdentifier->Driver, sizeof(pIdentifier->Driver), "OpenGL %s", driver.version.c_str());
    std::snprintf(pIdentifier->Description, sizeof(pIdentifier->Description), "%s (%s)", driver.renderer.c_str(),
                  driver.vendor.c_str());
    Monitor monitor;
    // Adapter was validated above, so ScreenMonitor's result is not checked again.
    ScreenMonitor(static_cast<int>(Adapter), &monitor);
    std::snprintf(pIdentifier->DeviceName, sizeof(pIdentifier->DeviceName), "%s", MonitorName(monitor));
    return D3D_OK;
}

UINT D3D9Object::GetAdapterModeCount(UINT Adapter, D3DFORMAT Format)
{
    UINT count = 0;
    // Only modes whose mapped format equals Format count, so asking for A8R8G8B8 counts nothing.
    for (const SDL_DisplayMode& mode : AdapterModes(Adapter))
        if (FormatOfDisplayMode(mode.format) == Format)
            ++count;
    return count;
}

HRESULT D3D9Object::EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode)
{
    REFUSE_IF(!HasAdapter(Adapter), D3DERR_INVALIDCALL, NoSuchAdapter, Adapter);
    REFUSE_IF(!pMode, D3DERR_INVALIDCALL, NoModeOut);
    UINT index = 0;
    for (const SDL_DisplayMode& mode : AdapterModes(Adapter)) {
        if (FormatOfDisplayMode(mode.format) != Format)
            continue;
        // Mode indexes the filtered list in SDL's order: Mode 2 returns the third mode in Format;
        // past the end the refusal reports Mode and the number of matches.
        if (index++ == Mode) {
            // Kept as the display reports it: 0 where it reports no refresh rate.
            *pMode = {static_cast<UINT>(mode.w), static_cast<UINT>(mode.h), static_cast<UINT>(mode.refresh_rate),
                      Format};
            return D3D_OK;
        }
    }
    return REFUSAL(LogLevel::Debug, D3DERR_INVALIDCALL, NoSuchMode, "Mode >= GetAdapterModeCount(Adapter, Format)",
                   Mode, index);
}

HRESULT D3D9Object::GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode)
{
    Monitor monitor;
    SDL_DisplayMode mode;
    // The adapter is checked through ScreenMonitor itself, before pMode, and an unreadable current
    // mode is refused with SDL's error text.
    REFUSE_IF(!ScreenMonitor(static_cast<int>(Adapter), &monitor), D3DERR_INVALIDCALL, NoSuchAdapter, Adapter);
    REFUSE_IF(!pMode, D3DERR_INVALIDCALL, NoModeOut);
    REFUSE_IF(!MonitorCurrentMode(monitor, &mode), D3DERR_INVALIDCALL, DisplayModeUnknown, SDL_GetError());
    *pMode = {static_cast<UINT>(mode.w), static_cast<UINT>(mode.h), static_cast<UINT>(mode.refresh_rate),
              FormatOfDisplayMode(mode.format)};
    return D3D_OK;
}

HRESULT D3D9Object::CheckDeviceType(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat,
                                    D3DFORMAT BackBufferFormat, BOOL bWindowed)
{
    REFUSE_IF(!HasAdapter(Adapter), D3DERR_INVALIDCALL, NoSuchAdapter, Adapter);
    // The adapter format must be a 32- or 16-bit desktop format with at least one mode on this
    // adapter.
    if (!Offers(DevType) || !IsAdapterFormat(AdapterFormat) || GetAdapterModeCount(Adapter, AdapterFormat) == 0)
        return D3DERR_NOTAVAILABLE;
    // A windowed device may leave the back-buffer format unknown; otherwise only A8R8G8B8 and
    // X8R8G8B8 pass, so R5G6B5 is refused even on a 16-bit desktop.
    if (bWindowed && BackBufferFormat == D3DFMT_UNKNOWN)
        return D3D_OK;
    return IsRenderTargetFormat(BackBufferFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT D3D9Object::CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                                      D3DRESOURCETYPE RType, D3DFORMAT CheckFormat)
{
    REFUSE_IF(!HasAdapter(Adapter), D3DERR_INVALIDCALL, NoSuchAdapter, Adapter);
    if (!Offers(DeviceType) || !IsAdapterFormat(AdapterFormat))
        return D3DERR_NOTAVAILABLE;
    const DWORD known = D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
    // Any usage bit outside the four listed makes the format unavailable rather than invalid.
    if (Usage & ~known)
        return D3DERR_NOTAVAILABLE;
    switch (RType) {
    case D3DRTYPE_SURFACE:
    case D3DRTYPE_TEXTURE:
    case D3DRTYPE_CUBETEXTURE:
        // Depth-stencil usage passes only for plain surfaces, so a depth texture is never
        // available.
        if (Usage & D3DUSAGE_DEPTHSTENCIL)
            return RType == D3DRTYPE_SURFACE && IsDepthStencilFormat(CheckFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
        if (Usage & D3DUSAGE_RENDERTARGET)
            return IsRenderTargetFormat(CheckFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
        return IsTextureFormat(CheckFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    case D3DRTYPE_VERTEXBUFFER:
        // Vertex buffers take only D3DFMT_VERTEXDATA; index buffers and every other resource type
        // fall to the default and are unavailable.
        return CheckFormat == D3DFMT_VERTEXDATA ? D3D_OK : D3DERR_NOTAVAILABLE;
    default:
        return D3DERR_NOTAVAILABLE;
    }
}

HRESULT D3D9Object::CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat, BOOL,
                                               D3DMULTISAMPLE_TYPE MultiSampleType, DWORD* pQualityLevels)
{
    REFUSE_IF(!HasAdapter(Adapter), D3DERR_INVALIDCALL, NoSuchAdapter, Adapter);
    // Only D3DMULTISAMPLE_NONE is offered, for renderable or depth formats, and then one quality
    // level is reported.
    if (!Offers(DeviceType) || MultiSampleType != D3DMULTISAMPLE_NONE ||
        !(IsRenderTargetFormat(SurfaceFormat) || IsDepthStencilFormat(SurfaceFormat)))
        return D3DERR_NOTAVAILABLE;
    if (pQualityLevels)
        *pQualityLevels = 1;
    return D3D_OK;
}

HRESULT D3D9Object::CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                           D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat)
{
    REFUSE_IF(!HasAdapter(Adapter), D3DERR_INVALIDCALL, NoSuchAdapter, Adapter);
    // Any renderable format pairs with any depth format; the two are not compared with each other.
    if (!Offers(DeviceType) || !IsAdapterFormat(AdapterFormat) || !IsRenderTargetFormat(RenderTargetFormat) ||
        !IsDepthStencilFormat(DepthStencilFormat))
        return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

HRESULT D3D9Object::GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps)
{
    REFUSE_IF(!HasAdapter(Adapter), D3DERR_INVALIDCALL, NoSuchAdapter, Adapter);
    REFUSE_IF(!pCaps, D3DERR_INVALIDCALL, NoCapsOut);
    if (!Offers(DeviceType))
        return D3DERR_NOTAVAILABLE;
    // Caps start zeroed, so every capability not set below is reported as absent.
    D3DCAPS9 caps{};
    caps.DeviceType = DeviceType;
    caps.AdapterOrdinal = Adapter;
    caps.Caps2 = D3DCAPS2_DYNAMICTEXTURES;
    caps.Caps3 = D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD | D3DCAPS3_COPY_TO_VIDMEM | D3DCAPS3_COPY_TO_SYSTEMMEM;
    // Every interval can be honoured: by the driver's vsync or by pacing presents.
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_TWO |
                                 D3DPRESENT_INTERVAL_THREE | D3DPRESENT_INTERVAL_FOUR;
    caps.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_EXECUTEVIDEOMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                   D3DDEVCAPS_TLVERTEXVIDEOMEMORY | D3DDEVCAPS_TEXTURESYSTEMMEMORY | D3DDEVCAPS_TEXTUREVIDEOMEMORY |
                   D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2 |
                   D3DDEVCAPS_DRAWPRIMITIVES2EX | D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION |
                   D3DDEVCAPS_PUREDEVICE;
    caps.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                             D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_CLIPTLVERTS | D3DPMISCCAPS_BLENDOP;
    caps.RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST;
    caps.ZCmpCaps = caps.AlphaCmpCaps = 0xFF;        // all eight comparisons
    caps.SrcBlendCaps = caps.DestBlendCaps = 0x3FF;  // ZERO to INVDESTCOLOR
    caps.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND;
    caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED |
                       D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
    caps.TextureFilterCaps = caps.CubeTextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                                                          D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR |
                                                          D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    caps.TextureAddressCaps =
        D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP | D3DPTADDRESSCAPS_BORDER;
    // Texture limits come from the driver probed at creation; the aspect ratio is limited only by
    // the largest side.
    caps.MaxTextureWidth = caps.MaxTextureHeight = driver.maxTextureSize;
    caps.MaxTextureRepeat = 8192;
    caps.MaxTextureAspectRatio = driver.maxTextureSize;
    caps.MaxAnisotropy = 1;
    caps.MaxVertexW = 1e10f;
    caps.FVFCaps = 8;
    caps.TextureOpCaps =
        D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 | D3DTEXOPCAPS_MODULATE;
    // A single blend stage and texture match the draw path, which reads only stage 0 and sampler
    // 0.
    caps.MaxTextureBlendStages = 1;
    caps.MaxSimultaneousTextures = 1;
    caps.VertexProcessingCaps =
        D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
    caps.MaxActiveLights = 8;
    caps.MaxPointSize = 1.0f;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxStreams = 1;
    caps.MaxStreamStride = 255;
    caps.VertexShaderVersion = 0xFFFE0000;  // no vertex shaders
    caps.PixelShaderVersion = 0xFFFF0000;   // no pixel shaders
    caps.MasterAdapterOrdinal = Adapter;
    caps.NumberOfAdaptersInGroup = 1;
    caps.NumSimultaneousRTs = 1;
    *pCaps = caps;
    return D3D_OK;
}

HRESULT D3D9Object::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                 D3DPRESENT_PARAMETERS* pPresentationParameters,
                                 IDirect3DDevice9** ppReturnedDeviceInterface)
{
    // The out pointer is nulled before any other check, so each refusal leaves nullptr.
    REFUSE_IF(!ppReturnedDeviceInterface, D3DERR_INVALIDCALL, NoDeviceOut);
    *ppReturnedDeviceInterface = nullptr;
    REFUSE_IF(!HasAdapter(Adapter), D3DERR_INVALIDCALL, NoSuchAdapter, Adapter);
    REFUSE_IF(!pPresentationParameters, D3DERR_INVALIDCALL, NoPresentParameters);
    // An unoffered device type is reported as not available rather than as an invalid call.
    REFUSE_IF(!Offers(DeviceType), D3DERR_NOTAVAILABLE, DeviceTypeNotOffered, DeviceType);
    return D3D9Device::Create(this, Adapter, DeviceType, hFocusWindow, BehaviorFlags, pPresentationParameters,
                              ppReturnedDeviceInterface);
}

bool D3D9Object::FindMode(UINT adapter, UINT width, UINT height, UINT refresh, D3DFORMAT format,
                          SDL_DisplayMode* found) const
{
    // The first mode in SDL's order that matches wins; refresh 0 accepts any rate.
    for (const SDL_DisplayMode& mode : AdapterModes(adapter)) {
        if (static_cast<UINT>(mode.w) == width && static_cast<UINT>(mode.h) == height &&
            FormatOfDisplayMode(mode.format) == format &&
            (refresh == 0 || static_cast<UINT>(mode.refresh_rate) == refresh)) {
            *found = mode;
            return true;
        }
    }
    return false;
}

D3DFORMAT D3D9Object::DisplayFormat(UINT adapter) const
{
    Monitor monitor;
    SDL_DisplayMode mode;
    // Reads the desktop mode, not the current one that GetAdapterDisplayMode reports;
    // D3DFMT_UNKNOWN when either lookup fails.
    if (!ScreenMonitor(static_cast<int>(adapter), &monitor) || !MonitorDesktopMode(monitor, &mode))
        return D3DFMT_UNKNOWN;
    return FormatOfDisplayMode(mode.format);
}

UINT D3D9Object::PacingRate(UINT adapter) const
{
    Monitor monitor;
    SDL_DisplayMode mode;
    // Falls back to 60 when the monitor or its current mode cannot be read or the rate is reported
    // as 0, so callers always get a positive rate.
    if (ScreenMonitor(static_cast<int>(adapter), &monitor) && MonitorCurrentMode(monitor, &mode) &&
        mode.refresh_rate > 0)
        return static_cast<UINT>(mode.refresh_rate);
    return 60;
}
