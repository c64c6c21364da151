// The chosen windowed and full-screen settings; the records they point at
// belong to the enumerator.
#pragma once

#include "framework/device_enumerator.h"

// What a device of one kind, windowed or full screen, is made with.
struct DeviceChoice {
    AdapterRecord* adapter = nullptr;
    DeviceKindRecord* deviceKind = nullptr;
    DeviceCombination* combination = nullptr;
    D3DDISPLAYMODE displayMode{};
    D3DFORMAT depthStencilFormat = D3DFMT_UNKNOWN;
    D3DMULTISAMPLE_TYPE multisampleType = D3DMULTISAMPLE_NONE;
    DWORD multisampleQuality = 0;
    VertexProcessingKind vertexProcessing = VertexProcessingKind::Software;
    UINT presentInterval = 0;
};

struct DeviceSettings {
    bool isWindowed = true;
    DeviceChoice windowed;
    DeviceChoice fullScreen;

    // The half that isWindowed selects.
    const DeviceChoice& Current() const { return isWindowed ? windowed : fullScreen; }
};
