/*
 * Builds a tree of what the Direct3D object can drive: adapters own device kinds, and device kinds
 * own device combinations. Each combination pairs an adapter format, a back buffer format and a
 * windowed flag with its usable depth formats, multisample types, vertex processing kinds and
 * present intervals. Enumerate walks the adapters, collects display modes and their formats, then
 * hands each adapter to EnumerateDeviceKinds and EnumerateCombinations. Entries below the
 * minimums, or with an empty list they need, are deleted rather than stored. Each record deletes
 * its children, and FreeLists drops the whole tree.
 */
#include "framework/device_enumerator.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

// Gives the narrowest colour channel's width: R5G6B5 gives 5 and R3G3B2 gives 2. Unlisted formats
// give 0, which fails any non-zero minimum.
UINT ColourChannelBits(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_R8G8B8:
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 8;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        return 5;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        return 4;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8R3G3B2:
        return 2;
    case D3DFMT_A2B10G10R10:
    case D3DFMT_A2R10G10B10:
        return 10;
    default:
        return 0;
    }
}

// Formats with an X channel or no alpha give 0.
UINT AlphaChannelBits(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A8R3G3B2:
        return 8;
    case D3DFMT_A1R5G5B5:
        return 1;
    case D3DFMT_A4R4G4B4:
        return 4;
    case D3DFMT_A2B10G10R10:
    case D3DFMT_A2R10G10B10:
        return 2;
    default:
        return 0;
    }
}

// Gives 0 for anything that is not one of the listed depth formats.
UINT DepthBits(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_D32:
        return 32;
    case D3DFMT_D15S1:
        return 15;
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
        return 24;
    case D3DFMT_D16:
        return 16;
    default:
        return 0;
    }
}

// Depth formats without stencil, such as D24X8 or D16, give 0.
UINT StencilBits(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_D15S1:
        return 1;
    case D3DFMT_D24S8:
        return 8;
    case D3DFMT_D24X4S4:
        return 4;
    default:
        return 0;
    }
}

// Orders by width, then height, then format, then refresh rate, all ascending.
bool ModeBefore(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b)
{
    if (a.Width != b.Width)
        return a.Width < b.Width;
    if (a.Height != b.Height)
        return a.Height < b.Height;
    if (a.Format != b.Format)
        return a.Format < b.Format;
    return a.RefreshRate < b.RefreshRate;
}

// Copies the modes out, stable-sorts them and writes them back through each item pointer, so the
// list keeps its items but now in ModeBefore order; for example, 800x600 moves ahead of 1280x1024.
void SortDisplayModes(PtrArray& modes)
{
    std::vector<D3DDISPLAYMODE> sorted;
    sorted.reserve(modes.Count());
    for (UINT i = 0; i < modes.Count(); ++i)
        sorted.push_back(*static_cast<D3DDISPLAYMODE*>(modes.GetItem(i)));
    std::stable_sort(sorted.begin(), sorted.end(), ModeBefore);
    for (UINT i = 0; i < modes.Count(); ++i)
        *static_cast<D3DDISPLAYMODE*>(modes.GetItem(i)) = sorted[i];
}

}  // namespace

// A pure device adds D3DCREATE_PUREDEVICE to hardware processing; a value outside the enum gives
// 0.
DWORD BehaviourFlagsOf(VertexProcessingKind kind)
{
    switch (kind) {
    case VertexProcessingKind::Software:
        return D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    case VertexProcessingKind::Mixed:
        return D3DCREATE_MIXED_VERTEXPROCESSING;
    case VertexProcessingKind::Hardware:
        return D3DCREATE_HARDWARE_VERTEXPROCESSING;
    case VertexProcessingKind::PureHardware:
        return D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;
    }
    return 0;
}

// Each record owns the children in its list and deletes them.
DeviceKindRecord::~DeviceKindRecord()
{
    for (UINT i = 0; i < combinations.Count(); ++i)
        delete static_cast<DeviceCombination*>(combinations.GetItem(i));
}

AdapterRecord::~AdapterRecord()
{
    for (UINT i = 0; i < deviceKinds.Count(); ++i)
        delete static_cast<DeviceKindRecord*>(deviceKinds.GetItem(i));
}

DeviceEnumerator::~DeviceEnumerator()
{
    FreeLists();
}

// Nulling both pointers lets Enumerate and the destructor call this again without deleting
// anything twice.
void DeviceEnumerator::FreeLists()
{
    if (adapters != nullptr) {
        for (UINT i = 0; i < adapters->Count(); ++i)
            delete static_cast<AdapterRecord*>(adapters->GetItem(i));
        delete adapters;
        adapters = nullptr;
    }
    delete allowedAdapterFormats;
    allowedAdapterFormats = nullptr;
}

HRESULT DeviceEnumerator::Enumerate()
{
    if (d3d == nullptr)
        return E_FAIL;
    // A second call rebuilds the tree from scratch.
    FreeLists();
    adapters = new (std::nothrow) PtrArray(PtrArray::Mode::ByReference);
    allowedAdapterFormats = new (std::nothrow) PtrArray(PtrArray::Mode::ByValue, 4);
    if (adapters == nullptr || allowedAdapterFormats == nullptr)
        return E_OUTOFMEMORY;
    // Only these four adapter formats are queried for display modes.
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5, D3DFMT_A2R10G10B10}) {
        if (FAILED(allowedAdapterFormats->Add(&format)))
            return E_OUTOFMEMORY;
    }

    UINT adapterCount = d3d->GetAdapterCount();
    for (UINT ordinal = 0; ordinal < adapterCount; ++ordinal) {
        auto* adapter = new (std::nothrow) AdapterRecord;
        if (adapter == nullptr)
            return E_OUTOFMEMORY;
        adapter->adapterOrdinal = ordinal;
        d3d->GetAdapterIdentifier(ordinal, 0, &adapter->identifier);

        PtrArray adapterFormats(PtrArray::Mode::ByValue, 4);
        for (UINT f = 0; f < allowedAdapterFormats->Count(); ++f) {
            D3DFORMAT format = *static_cast<D3DFORMAT*>(allowedAdapterFormats->GetItem(f));
            UINT modeCount = d3d->GetAdapterModeCount(ordinal, format);
            for (UINT m = 0; m < modeCount; ++m) {
                D3DDISPLAYMODE mode{};
                if (FAILED(d3d->EnumAdapterModes(ordinal, format, m, &mode)))
                    continue;
                // Modes below the minimum full-screen size or with too few colour bits are
                // dropped; for example, 640x480 fails a minimum width of 800.
                if (mode.Width < minFullScreenWidth || mode.Height < minFullScreenHeight ||
                    ColourChannelBits(mode.Format) < minColourChannelBits)
                    continue;
                // adapterFormats collects each distinct format that still has a mode. A failed add
                // deletes the half-built adapter, while adapters already added stay in the list.
                if (FAILED(adapter->displayModes.Add(&mode)) ||
                    (!adapterFormats.Contains(&mode.Format) && FAILED(adapterFormats.Add(&mode.Format)))) {
                    delete adapter;
                    return E_OUTOFMEMORY;
                }
            }
        }
        SortDisplayModes(adapter->displayModes);

        // Device kinds are probed only for adapter formats that have an acceptable display mode.
        HRESULT hr = EnumerateDeviceKinds(adapter, adapterFormats);
        if (FAILED(hr)) {
            delete adapter;
            return hr;
        }
        // An adapter with no usable device kind is dropped, and so is one the list fails to take.
        if (adapter->deviceKinds.Count() == 0 || FAILED(adapters->Add(adapter)))
            delete adapter;
    }
    return S_OK;
}

HRESULT DeviceEnumerator::EnumerateDeviceKinds(AdapterRecord* adapter, const PtrArray& adapterFormats)
{
    // A device type whose GetDeviceCaps fails on this adapter is skipped, and a kind with no
    // combination is dropped below.
    for (D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_SW, D3DDEVTYPE_REF}) {
        auto* kind = new (std::nothrow) DeviceKindRecord;
        if (kind == nullptr)
            return E_OUTOFMEMORY;
        kind->adapterOrdinal = adapter->adapterOrdinal;
        kind->deviceType = type;
        if (FAILED(d3d->GetDeviceCaps(adapter->adapterOrdinal, type, &kind->caps))) {
            delete kind;
            continue;
        }
        HRESULT hr = EnumerateCombinations(kind, adapterFormats);
        if (FAILED(hr)) {
            delete kind;
            return hr;
        }
        if (kind->combinations.Count() == 0 || FAILED(adapter->deviceKinds.Add(kind)))
            delete kind;
    }
    return S_OK;
}

HRESULT DeviceEnumerator::EnumerateCombinations(DeviceKindRecord* kind, const PtrArray& adapterFormats)
{
    // These back buffer formats are tried against every adapter format, after the alpha minimum
    // filters them.
    static const D3DFORMAT backBufferFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A2R10G10B10,
                                                  D3DFMT_R5G6B5,   D3DFMT_A1R5G5B5, D3DFMT_X1R5G5B5};
    for (UINT f = 0; f < adapterFormats.Count(); ++f) {
        D3DFORMAT adapterFormat = *static_cast<D3DFORMAT*>(adapterFormats.GetItem(f));
        for (D3DFORMAT backBufferFormat : backBufferFormats) {
            if (AlphaChannelBits(backBufferFormat) < minAlphaChannelBits)
                continue;
            // Each format pair is checked for full-screen and for windowed use separately, so it
            // can yield up to two combinations.
            for (bool windowed : {false, true}) {
                if (FAILED(d3d->CheckDeviceType(kind->adapterOrdinal, kind->deviceType, adapterFormat, backBufferFormat,
                                                windowed)))
                    continue;
                auto* combination = new (std::nothrow) DeviceCombination;
                if (combination == nullptr)
                    return E_OUTOFMEMORY;
                combination->adapterOrdinal = kind->adapterOrdinal;
                combination->deviceType = kind->deviceType;
                combination->adapterFormat = adapterFormat;
                combination->backBufferFormat = backBufferFormat;
                combination->windowed = windowed;

                bool keep = true;
                // Depth formats are required only when the app uses a depth buffer.
                if (usesDepthBuffer) {
                    ListDepthStencilFormats(combination);
                    keep = combination->depthStencilFormats.Count() > 0;
                }
                if (keep) {
                    ListMultisampleTypes(combination);
                    keep = combination->multisampleTypes.Count() > 0;
                }
                if (keep) {
                    ListVertexProcessingKinds(combination, kind);
                    keep = combination->vertexProcessingKinds.Count() > 0;
                }
                // Present intervals are not a keep condition, since DEFAULT is always listed.
                if (keep)
                    ListPresentIntervals(combination, kind);
                if (!keep || FAILED(kind->combinations.Add(combination)))
                    delete combination;
            }
        }
    }
    return S_OK;
}

void DeviceEnumerator::ListDepthStencilFormats(DeviceCombination* combination)
{
    // Each format must meet the depth and stencil minimums, be a depth surface format on this
    // adapter format, and match the back buffer.
    for (D3DFORMAT format : {D3DFMT_D16, D3DFMT_D15S1, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D32}) {
        if (DepthBits(format) < minDepthBits || StencilBits(format) < minStencilBits)
            continue;
        if (FAILED(d3d->CheckDeviceFormat(combination->adapterOrdinal, combination->deviceType,
                                          combination->adapterFormat, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, format)))
            continue;
        if (FAILED(d3d->CheckDepthStencilMatch(combination->adapterOrdinal, combination->deviceType,
                                               combination->adapterFormat, combination->backBufferFormat, format)))
            continue;
        combination->depthStencilFormats.Add(&format);
    }
}

void DeviceEnumerator::ListMultisampleTypes(DeviceCombination* combination)
{
    // Tries every type from 0 (none) up to 16 samples and leaves out those the device rejects, so
    // the list stays in ascending order.
    for (int samples = 0; samples <= 16; ++samples) {
        auto type = static_cast<D3DMULTISAMPLE_TYPE>(samples);
        if (SUCCEEDED(d3d->CheckDeviceMultiSampleType(combination->adapterOrdinal, combination->deviceType,
                                                      combination->backBufferFormat, combination->windowed, type,
                                                      nullptr)))
            combination->multisampleTypes.Add(&type);
    }
}

void DeviceEnumerator::ListVertexProcessingKinds(DeviceCombination* combination, DeviceKindRecord* kind)
{
    VertexProcessingKind candidates[3];
    int candidateCount = 0;
    // Candidates run pure hardware, hardware, then software, so the first accepted entry is the
    // most hardware-based. Mixed processing is never offered. A device with hardware transform and
    // lighting but no pure device support gets Hardware, then Software.
    if (kind->caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) {
        if (kind->caps.DevCaps & D3DDEVCAPS_PUREDEVICE)
            candidates[candidateCount++] = VertexProcessingKind::PureHardware;
        candidates[candidateCount++] = VertexProcessingKind::Hardware;
    }
    candidates[candidateCount++] = VertexProcessingKind::Software;
    for (int i = 0; i < candidateCount; ++i) {
        // With no acceptDevice set, every candidate passes; otherwise the app's check decides for
        // each kind.
        if (acceptDevice == nullptr || acceptDevice(&kind->caps, candidates[i], combination->backBufferFormat))
            combination->vertexProcessingKinds.Add(&candidates[i]);
    }
}

void DeviceEnumerator::ListPresentIntervals(DeviceCombination* combination, DeviceKindRecord* kind)
{
    for (UINT interval : {D3DPRESENT_INTERVAL_IMMEDIATE, D3DPRESENT_INTERVAL_DEFAULT, D3DPRESENT_INTERVAL_ONE,
                          D3DPRESENT_INTERVAL_TWO, D3DPRESENT_INTERVAL_THREE, D3DPRESENT_INTERVAL_FOUR}) {
        // Windowed combinations never get intervals two to four.
        if (combination->windowed && (interval == D3DPRESENT_INTERVAL_TWO || interval == D3DPRESENT_INTERVAL_THREE ||
                                      interval == D3DPRESENT_INTERVAL_FOUR))
            continue;
        // DEFAULT is always listed, and the others need their caps bit. IMMEDIATE is tried first,
        // so a device that supports it gets IMMEDIATE as the windowed choice's first interval.
        if (interval == D3DPRESENT_INTERVAL_DEFAULT || (kind->caps.PresentationIntervals & interval))
            combination->presentIntervals.Add(&interval);
    }
}
