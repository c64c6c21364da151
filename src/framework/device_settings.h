// The chosen windowed and full-screen settings; the records they point at
// belong to the enumerator.
#pragma once

#include "framework/device_enumerator.h"

struct DeviceSettings {
    bool isWindowed = true;

    AdapterRecord* windowedAdapter = nullptr;
    DeviceKindRecord* windowedDeviceKind = nullptr;
    DeviceCombination* windowedCombination = nullptr;
    D3DDISPLAYMODE windowedDisplayMode{};
    D3DFORMAT windowedDepthStencilFormat = D3DFMT_UNKNOWN;
    D3DMULTISAMPLE_TYPE windowedMultisampleType = D3DMULTISAMPLE_NONE;
    DWORD windowedMultisampleQuality = 0;
    VertexProcessingKind windowedVertexProcessing = VertexProcessingKind::Software;
    UINT windowedPresentInterval = 0;

    AdapterRecord* fullScreenAdapter = nullptr;
    DeviceKindRecord* fullScreenDeviceKind = nullptr;
    DeviceCombination* fullScreenCombination = nullptr;
    D3DDISPLAYMODE fullScreenDisplayMode{};
    D3DFORMAT fullScreenDepthStencilFormat = D3DFMT_UNKNOWN;
    D3DMULTISAMPLE_TYPE fullScreenMultisampleType = D3DMULTISAMPLE_NONE;
    DWORD fullScreenMultisampleQuality = 0;
    VertexProcessingKind fullScreenVertexProcessing = VertexProcessingKind::Software;
    UINT fullScreenPresentInterval = 0;

    // The half that isWindowed selects.
    AdapterRecord* Adapter() const { return isWindowed ? windowedAdapter : fullScreenAdapter; }
    DeviceKindRecord* DeviceKind() const { return isWindowed ? windowedDeviceKind : fullScreenDeviceKind; }
    DeviceCombination* Combination() const { return isWindowed ? windowedCombination : fullScreenCombination; }
    const D3DDISPLAYMODE& DisplayMode() const { return isWindowed ? windowedDisplayMode : fullScreenDisplayMode; }
    D3DFORMAT DepthStencilFormat() const
    {
        return isWindowed ? windowedDepthStencilFormat : fullScreenDepthStencilFormat;
    }
    D3DMULTISAMPLE_TYPE MultisampleType() const
    {
        return isWindowed ? windowedMultisampleType : fullScreenMultisampleType;
    }
    DWORD MultisampleQuality() const { return isWindowed ? windowedMultisampleQuality : fullScreenMultisampleQuality; }
    VertexProcessingKind VertexProcessing() const
    {
        return isWindowed ? windowedVertexProcessing : fullScreenVertexProcessing;
    }
    UINT PresentInterval() const { return isWindowed ? windowedPresentInterval : fullScreenPresentInterval; }
};
