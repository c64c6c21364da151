// A scripted Direct3D object and device for the framework's tests: they
// stand for adapters, formats and driver failures this machine cannot have.
// Each answers from plain tables the test fills and records what it was asked.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/win32/com_object.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

class ScriptedVertexBuffer : public ComObject<IDirect3DVertexBuffer9> {
public:
    explicit ScriptedVertexBuffer(UINT length) : bytes(length) {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT, UINT, void** data, DWORD flags) override
    {
        lockFlags.push_back(flags);
        *data = bytes.data();
        return D3D_OK;
    }
    HRESULT Unlock() override { return D3D_OK; }

    std::vector<unsigned char> bytes;
    std::vector<DWORD> lockFlags;
};

class ScriptedTexture : public ComObject<IDirect3DTexture9> {
public:
    ScriptedTexture(UINT columns, UINT rows) : width(columns), height(rows), texels(size_t(columns) * rows) {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return 1; }
    HRESULT GetLevelDesc(UINT, D3DSURFACE_DESC* desc) override
    {
        *desc = {};
        desc->Width = width;
        desc->Height = height;
        return D3D_OK;
    }
    HRESULT GetSurfaceLevel(UINT, IDirect3DSurface9**) override { return D3DERR_INVALIDCALL; }
    HRESULT LockRect(UINT, D3DLOCKED_RECT* locked, const RECT*, DWORD) override
    {
        locked->Pitch = static_cast<INT>(width * sizeof(WORD));
        locked->pBits = texels.data();
        return D3D_OK;
    }
    HRESULT UnlockRect(UINT) override { return D3D_OK; }

    UINT width, height;
    std::vector<WORD> texels;
};

class ScriptedStateBlock : public ComObject<IDirect3DStateBlock9> {
public:
    HRESULT Capture() override { return D3D_OK; }
    HRESULT Apply() override { return D3D_OK; }
};

class ScriptedSurface : public ComObject<IDirect3DSurface9> {
public:
    explicit ScriptedSurface(const D3DSURFACE_DESC& description) : desc(description) {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* out) override
    {
        *out = desc;
        return D3D_OK;
    }
    D3DSURFACE_DESC desc;
};

// A device that accepts every call and remembers resets, presents and draws.
// It is owned by whoever holds references to it; the test keeps one more when
// it wants to look after the program released it.
class ScriptedDevice : public ComObject<IDirect3DDevice9> {
public:
    struct Draw {
        UINT primitiveCount;
        std::vector<unsigned char> vertexBytes;  // the stream's bytes at draw time
    };

    explicit ScriptedDevice(const D3DPRESENT_PARAMETERS& presented) : params(presented)
    {
        caps.MaxTextureWidth = 4096;
        caps.MaxTextureHeight = 4096;
    }

    HRESULT TestCooperativeLevel() override { return cooperativeLevel; }
    HRESULT GetDeviceCaps(D3DCAPS9* out) override
    {
        *out = caps;
        return D3D_OK;
    }
    void SetCursorPosition(int, int, DWORD) override {}
    HRESULT Reset(D3DPRESENT_PARAMETERS* p) override
    {
        ++resets;
        params = *p;
        return resetResult;
    }
    HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override
    {
        ++presents;
        return presentResult;
    }
    HRESULT GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9** out) override
    {
        D3DSURFACE_DESC desc{};
        desc.Format = params.BackBufferFormat;
        desc.Width = params.BackBufferWidth;
        desc.Height = params.BackBufferHeight;
        *out = new ScriptedSurface(desc);
        return D3D_OK;
    }
    HRESULT CreateTexture(UINT width, UINT height, UINT, DWORD, D3DFORMAT format, D3DPOOL, IDirect3DTexture9** out,
                          HANDLE*) override
    {
        textureSizes.push_back({width, height});
        textureFormats.push_back(format);
        auto* texture = new ScriptedTexture(width, height);
        lastTexture = texture;
        *out = texture;
        return D3D_OK;
    }
    HRESULT CreateCubeTexture(UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DCubeTexture9**, HANDLE*) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT CreateVertexBuffer(UINT length, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9** out, HANDLE*) override
    {
        auto* buffer = new ScriptedVertexBuffer(length);
        *out = buffer;
        return D3D_OK;
    }
    HRESULT CreateDepthStencilSurface(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, BOOL, IDirect3DSurface9**,
                                      HANDLE*) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT SetRenderTarget(DWORD, IDirect3DSurface9*) override { return D3D_OK; }
    HRESULT GetRenderTarget(DWORD, IDirect3DSurface9**) override { return D3DERR_INVALIDCALL; }
    HRESULT SetDepthStencilSurface(IDirect3DSurface9*) override { return D3D_OK; }
    HRESULT GetDepthStencilSurface(IDirect3DSurface9**) override { return D3DERR_INVALIDCALL; }
    HRESULT BeginScene() override { return D3D_OK; }
    HRESULT EndScene() override { return D3D_OK; }
    HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return D3D_OK; }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return D3D_OK; }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return D3D_OK; }
    HRESULT SetViewport(const D3DVIEWPORT9*) override { return D3D_OK; }
    HRESULT GetViewport(D3DVIEWPORT9*) override { return D3D_OK; }
    HRESULT SetMaterial(const D3DMATERIAL9*) override { return D3D_OK; }
    HRESULT SetLight(DWORD, const D3DLIGHT9*) override { return D3D_OK; }
    HRESULT LightEnable(DWORD, BOOL) override { return D3D_OK; }
    HRESULT SetRenderState(D3DRENDERSTATETYPE, DWORD) override { return D3D_OK; }
    HRESULT GetRenderState(D3DRENDERSTATETYPE, DWORD* value) override
    {
        *value = 0;
        return D3D_OK;
    }
    HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE, IDirect3DStateBlock9** out) override
    {
        *out = new ScriptedStateBlock;
        return D3D_OK;
    }
    HRESULT BeginStateBlock() override { return D3D_OK; }
    HRESULT EndStateBlock(IDirect3DStateBlock9** out) override
    {
        *out = new ScriptedStateBlock;
        return D3D_OK;
    }
    HRESULT SetTexture(DWORD, IDirect3DBaseTexture9*) override { return D3D_OK; }
    HRESULT SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override { return D3D_OK; }
    HRESULT SetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD) override { return D3D_OK; }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT count) override
    {
        Draw draw{count, {}};
        if (stream != nullptr)
            draw.vertexBytes = stream->bytes;
        draws.push_back(std::move(draw));
        return D3D_OK;
    }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) override { return D3D_OK; }
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE, UINT, UINT, UINT, const void*, D3DFORMAT, const void*,
                                   UINT) override
    {
        return D3D_OK;
    }
    HRESULT SetFVF(DWORD) override { return D3D_OK; }
    HRESULT SetVertexShader(IDirect3DVertexShader9*) override { return D3D_OK; }
    HRESULT SetPixelShader(IDirect3DPixelShader9*) override { return D3D_OK; }
    HRESULT SetStreamSource(UINT, IDirect3DVertexBuffer9* data, UINT, UINT) override
    {
        stream = static_cast<ScriptedVertexBuffer*>(data);
        return D3D_OK;
    }

    D3DPRESENT_PARAMETERS params;
    D3DCAPS9 caps{};
    HRESULT cooperativeLevel = D3D_OK;
    HRESULT resetResult = D3D_OK;
    HRESULT presentResult = D3D_OK;
    int resets = 0;
    int presents = 0;
    std::vector<std::pair<UINT, UINT>> textureSizes;
    std::vector<D3DFORMAT> textureFormats;
    ScriptedTexture* lastTexture = nullptr;
    ScriptedVertexBuffer* stream = nullptr;
    std::vector<Draw> draws;
};

// Adapters, modes and device kinds as a test describes them.
class ScriptedDirect3D : public ComObject<IDirect3D9> {
public:
    struct DeviceKind {
        D3DDEVTYPE type;
        D3DCAPS9 caps;
    };
    struct Adapter {
        D3DDISPLAYMODE desktop;
        std::vector<D3DDISPLAYMODE> modes;
        std::vector<DeviceKind> kinds;
    };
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
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* mode) override
    {
        auto modes = ModesIn(adapter, format);
        if (index >= modes.size())
            return D3DERR_INVALIDCALL;
        *mode = modes[index];
        return D3D_OK;
    }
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
        return wide == backWide ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE, D3DFORMAT format) override
    {
        return std::find(depthFormats.begin(), depthFormats.end(), format) != depthFormats.end() ? D3D_OK
                                                                                                 : D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE type, DWORD*) override
    {
        return type == D3DMULTISAMPLE_NONE ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT) override { return D3D_OK; }
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override
    {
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
        if (failCreation && failCreation(type))
            return D3DERR_NOTAVAILABLE;
        auto* device = new ScriptedDevice(*params);
        device->caps = adapters.at(adapter).kinds.front().caps;
        lastDevice = device;
        *out = device;
        return D3D_OK;
    }

    std::vector<Adapter> adapters;
    std::vector<D3DFORMAT> depthFormats{D3DFMT_D24S8, D3DFMT_D16};
    std::function<bool(D3DDEVTYPE)> failCreation;
    std::vector<Creation> creations;
    ScriptedDevice* lastDevice = nullptr;

private:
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
