// IDirect3D9: the adapters are the displays SDL reports, with their real
// modes; HAL is the OpenGL driver in use, REF is offered only when that
// driver is itself a software rasteriser, SW never.
#pragma once

#include <SDL2/SDL_video.h>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/gl_backend.h"
#include "platform/win32/com_object.h"

class D3D9Object final : public ComObject<IDirect3D9> {
public:
    // Null without a display.
    static D3D9Object* Create();

    UINT GetAdapterCount() override;
    HRESULT GetAdapterIdentifier(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER9* pIdentifier) override;
    UINT GetAdapterModeCount(UINT Adapter, D3DFORMAT Format) override;
    HRESULT EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode) override;
    HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override;
    HRESULT CheckDeviceType(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat, D3DFORMAT BackBufferFormat,
                            BOOL bWindowed) override;
    HRESULT CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                              D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) override;
    HRESULT CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat, BOOL Windowed,
                                       D3DMULTISAMPLE_TYPE MultiSampleType, DWORD* pQualityLevels) override;
    HRESULT CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                   D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat) override;
    HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) override;
    HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                         D3DPRESENT_PARAMETERS* pPresentationParameters,
                         IDirect3DDevice9** ppReturnedDeviceInterface) override;

    // For devices.
    bool Offers(D3DDEVTYPE type) const;
    bool HasAdapter(UINT adapter) const;
    // The SDL mode of `adapter` that matches; refresh 0 matches any.
    bool FindMode(UINT adapter, UINT width, UINT height, UINT refresh, D3DFORMAT format, SDL_DisplayMode* mode) const;
    // The format of the desktop's mode, which full screen keeps.
    D3DFORMAT DisplayFormat(UINT adapter) const;
    // Hz to pace presents to; 60 where the display reports none.
    UINT PacingRate(UINT adapter) const;
    UINT MaxTextureSize() const { return driver.maxTextureSize; }

private:
    D3D9Object() = default;
    ~D3D9Object() override = default;

    DriverInfo driver;
};

// The Direct3D format of an SDL display mode; D3DFMT_UNKNOWN for others.
D3DFORMAT FormatOfDisplayMode(Uint32 sdlFormat);
