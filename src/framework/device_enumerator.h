// Lists, once at run-mode start, the adapters, their usable full-screen
// display modes, their device kinds and, per kind, every usable combination
// of adapter format, back-buffer format and windowed or full-screen use.
#pragma once

#include "framework/ptr_array.h"
#include "platform/d3d9/d3d9.h"

enum class VertexProcessingKind : int32_t {
    Software = 0,
    Mixed = 1,
    Hardware = 2,
    PureHardware = 3,
};

// Creation behaviour flags of a vertex-processing kind; 0 for any other value.
DWORD BehaviourFlagsOf(VertexProcessingKind kind);

struct DeviceCombination {
    UINT adapterOrdinal = 0;
    D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
    D3DFORMAT adapterFormat = D3DFMT_UNKNOWN;
    D3DFORMAT backBufferFormat = D3DFMT_UNKNOWN;
    bool windowed = false;
    PtrArray depthStencilFormats{PtrArray::Mode::ByValue, 4};
    PtrArray multisampleTypes{PtrArray::Mode::ByValue, 4};
    PtrArray vertexProcessingKinds{PtrArray::Mode::ByValue, 4};
    PtrArray presentIntervals{PtrArray::Mode::ByValue, 4};
};

struct DeviceKindRecord {
    UINT adapterOrdinal = 0;
    D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
    D3DCAPS9 caps{};
    PtrArray combinations{PtrArray::Mode::ByReference};  // owned DeviceCombination
    ~DeviceKindRecord();
};

struct AdapterRecord {
    UINT adapterOrdinal = 0;
    D3DADAPTER_IDENTIFIER9 identifier{};
    PtrArray displayModes{PtrArray::Mode::ByValue, sizeof(D3DDISPLAYMODE)};
    PtrArray deviceKinds{PtrArray::Mode::ByReference};  // owned DeviceKindRecord
    ~AdapterRecord();
};

// Asked for each vertex-processing kind a combination could offer.
typedef bool (*AcceptDeviceCallback)(D3DCAPS9* caps, VertexProcessingKind kind, D3DFORMAT backBufferFormat);

class DeviceEnumerator {
public:
    DeviceEnumerator() = default;
    ~DeviceEnumerator();
    DeviceEnumerator(const DeviceEnumerator&) = delete;
    DeviceEnumerator& operator=(const DeviceEnumerator&) = delete;

    HRESULT Enumerate();

    IDirect3D9* d3d = nullptr;     // not owned
    PtrArray* adapters = nullptr;  // owned AdapterRecord
    AcceptDeviceCallback acceptDevice = nullptr;
    UINT minFullScreenWidth = 640;
    UINT minFullScreenHeight = 480;
    UINT minColourChannelBits = 5;
    UINT minAlphaChannelBits = 0;
    UINT minDepthBits = 15;
    UINT minStencilBits = 0;
    bool usesDepthBuffer = false;
    PtrArray* allowedAdapterFormats = nullptr;

private:
    void FreeLists();
    HRESULT EnumerateDeviceKinds(AdapterRecord* adapter, const PtrArray& adapterFormats);
    HRESULT EnumerateCombinations(DeviceKindRecord* kind, const PtrArray& adapterFormats);
    void ListDepthStencilFormats(DeviceCombination* combination);
    void ListMultisampleTypes(DeviceCombination* combination);
    void ListVertexProcessingKinds(DeviceCombination* combination, DeviceKindRecord* kind);
    void ListPresentIntervals(DeviceCombination* combination, DeviceKindRecord* kind);
};
