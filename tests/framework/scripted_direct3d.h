// A scripted Direct3D object for the framework's tests: it stands for
// adapters, formats and driver failures this machine cannot have, answers from
// plain tables the test fills, and makes device doubles.
#pragma once

#include "device_double.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

// Builds a display mode from its four fields in struct order. Tests fill Adapter::desktop and
// Adapter::modes with it. The default format X8R8G8B8 counts as a wide format in CheckDeviceType.
inline D3DDISPLAYMODE Mode(UINT width, UINT height, UINT refresh, D3DFORMAT format = D3DFMT_X8R8G8B8)
{
    return D3DDISPLAYMODE{width, height, refresh, format};
}

// Adapters, modes and device kinds as a test describes them.
class ScriptedDirect3D : public ComObject<IDirect3D9> {
public:
    // One device type an adapter offers, with the caps GetDeviceCaps returns for that type.
    // CreateDevice gives a new double the caps of the adapter's first kind, whatever type was
    // asked for.
    struct DeviceKind {
        D3DDEVTYPE type;
        D3DCAPS9 caps;
    };
    struct Adapter {
        D3DDISPLAYMODE desktop;
        std::vector<D3DDISPLAYMODE> modes;
        std::vector<DeviceKind> kinds;
    };
    // One CreateDevice call as it arrived. It is stored before the failCreation hook runs, so
    // refused attempts are listed in creations too.
    struct Creation {
        UINT adapter;
        D3DDEVTYPE type;
        DWORD behaviourFlags;
        D3DPRESENT_PARAMETERS params;
    };

    // The usual case: one hardware kind with hardware T&L, pure device and
    // every presentation interval.
    static D3DCAPS9 CapableCaps()
    {
        D3DCAPS9 caps{};
        caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
        caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_TWO |
                                     D3DPRESENT_INTERVAL_THREE | D3DPRESENT_INTERVAL_FOUR;
        caps.MaxTextureWidth = 4096;
        caps.MaxTextureHeight = 4096;
        return caps;
    }

    UINT GetAdapterCount() override { return static_cast<UINT>(adapters.size()); }
    HRESULT GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER9* id) override
    {
        *id = {};
        return D3D_OK;
    }
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override
    {
        return static_cast<UINT>(ModesIn(adapter, format).size());
    }
    // Indexes the same format-filtered list that GetAdapterModeCount counts, so every index below
    // that count succeeds. For example, with two X8R8G8B8 modes, index 2 gives INVALIDCALL.
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* mode) override
    {
        auto modes = ModesIn(adapter, format);
        if (index >= modes.size())
            return D3DERR_INVALIDCALL;
        *mode = modes[index];
        return D3D_OK;
    }
    // adapters.at throws std::out_of_range for an adapter the test never added; no error code is
    // returned. GetDeviceCaps and CreateDevice index the same way.
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override
    {
        *mode = adapters.at(adapter).desktop;
        return D3D_OK;
    }
    HRESULT CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat, BOOL) override
    {
        // Back buffers of the adapter's own depth, as drivers usually answer.
        bool wide = adapterFormat == D3DFMT_X8R8G8B8 || adapterFormat == D3DFMT_A2R10G10B10;
        bool backWide = backBufferFormat == D3DFMT_X8R8G8B8 || backBufferFormat == D3DFMT_A8R8G8B8 ||
                        backBufferFormat == D3DFMT_A2R10G10B10;
        // Example: an X8R8G8B8 adapter with an A8R8G8B8 back buffer is wide on both sides and
        // passes. An R5G6B5 adapter with an X8R8G8B8 back buffer differs and gets NOTAVAILABLE.
        return wide == backWide ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE, D3DFORMAT format) override
    {
        // Only the checked format matters, and it must be in depthFormats. Adapter, usage and
        // resource type are ignored, so a test narrows depth support by editing that list.
        return std::find(depthFormats.begin(), depthFormats.end(), format) != depthFormats.end() ? D3D_OK
                                                                                                 : D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE type, DWORD*) override
    {
        // Any multisample type other than none is reported as unavailable, whatever the format.
        return type == D3DMULTISAMPLE_NONE ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT) override { return D3D_OK; }
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override
    {
        // The first kind whose type matches wins; an adapter without that type answers
        // NOTAVAILABLE.
        for (const DeviceKind& kind : adapters.at(adapter).kinds) {
            if (kind.type == type) {
                *caps = kind.caps;
                return D3D_OK;
            }
        }
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND, DWORD flags, D3DPRESENT_PARAMETERS* params,
                         IDirect3DDevice9** out) override
    {
        creations.push_back({adapter, type, flags, *params});
        // An empty failCreation lets every creation succeed. When it returns true for the type,
        // the call fails after being recorded and leaves *out untouched.
        if (failCreation && failCreation(type))
            return D3DERR_NOTAVAILABLE;
        auto* device = new DeviceDouble(*params);
        // lastDevice is a plain pointer taken without AddRef. It stays usable only while the
        // caller holds the reference handed out through *out.
        device->caps = adapters.at(adapter).kinds.front().caps;
        lastDevice = device;
        *out = device;
        return D3D_OK;
    }

    std::vector<Adapter> adapters;
    // The depth formats CheckDeviceFormat accepts until a test changes them.
    std::vector<D3DFORMAT> depthFormats{D3DFMT_D24S8, D3DFMT_D16};
    std::function<bool(D3DDEVTYPE)> failCreation;
    std::vector<Creation> creations;
    DeviceDouble* lastDevice = nullptr;

private:
    // Returns copies of the adapter's modes of one format, in table order. Count and enumeration
    // both rebuild it, so they always agree.
    std::vector<D3DDISPLAYMODE> ModesIn(UINT adapter, D3DFORMAT format)
    {
        std::vector<D3DDISPLAYMODE> result;
        for (const D3DDISPLAYMODE& mode : adapters.at(adapter).modes) {
            if (mode.Format == format)
                result.push_back(mode);
        }
        return result;
    }
};
