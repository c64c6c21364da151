// The one IDirect3DDevice9 double of the tests above the platform layer. It
// stands for what a real device here cannot be made to do (a lost device, a
// refused reset, present or scene) and keeps what the tests look at after:
// resets, presents, the textures made, the stream bytes of each
// DrawPrimitive, and, given a call log, every call that draws, in order, with
// its arguments. Resources it makes are plain doubles too. It is owned by
// whoever holds references to it; a test keeps one more when it looks at the
// device after the program released it.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/win32/com_object.h"

#include <string>
#include <utility>
#include <vector>

// One record per drawing-related call. Fields a given call does not use keep their defaults, so
// tests compare only the fields that call fills in. A null argument is stored as an empty
// parameter.
struct LoggedCall {
    explicit LoggedCall(const char* call, const char* argument = nullptr)
        : name(call), parameter(argument != nullptr ? argument : "")
    {}

    std::string name;            // e.g. "SetRenderState", "effect.SetMatrix", "mesh.DrawSubset"
    std::string parameter;       // effect parameter or technique name
    DWORD first = 0;             // state, stage, index, primitive type, face, subset, pass
    DWORD second = 0;            // value, primitive count
    const void* data = nullptr;  // vertex data, texture, material
    UINT vertexCount = 0;
    UINT stride = 0;
    D3DFORMAT indexFormat = D3DFMT_UNKNOWN;
    D3DMATRIX matrix{};
    D3DMATERIAL9 material{};
};

using CallLog = std::vector<LoggedCall>;

// Lock ignores offset and size and always returns the start of `bytes`, which is sized at creation
// to the requested length. The flags of each lock are appended in order.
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

    // When this buffer is the bound stream, DrawPrimitive copies these bytes.
    std::vector<unsigned char> bytes;
    std::vector<DWORD> lockFlags;
};

// A single-level texture of 16-bit texels, sized width times height. LockRect ignores level,
// rectangle and flags and reports a pitch of width times 2 bytes; for example, 64 columns give a
// pitch of 128. GetSurfaceLevel is always refused.
class ScriptedTexture : public ComObject<IDirect3DTexture9> {
public:
    ScriptedTexture(UINT columns, UINT rows) : width(columns), height(rows), texels(size_t(columns) * rows) {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return 1; }
    // The description is zeroed, then only width and height are set. The format stays zero
    // whatever format the texture was created with.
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

// Capture and Apply succeed without storing or restoring any state.
class ScriptedStateBlock : public ComObject<IDirect3DStateBlock9> {
public:
    HRESULT Capture() override { return D3D_OK; }
    HRESULT Apply() override { return D3D_OK; }
};

// GetDesc returns exactly the description given at construction.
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

// The public fields are both the script and the record. Set the result fields before a call to
// make it fail, and read the counters, draws and textures afterwards.
class DeviceDouble final : public ComObject<IDirect3DDevice9> {
public:
    // One entry per DrawPrimitive, in call order.
    struct Draw {
        UINT primitiveCount;
        std::vector<unsigned char> vertexBytes;  // the stream's bytes at draw time
    };

    // A device whose drawing calls go into `shared`.
    explicit DeviceDouble(CallLog& shared) : DeviceDouble(D3DPRESENT_PARAMETERS{}) { log = &shared; }
    // A device made with `presented`, as CreateDevice makes one.
    explicit DeviceDouble(const D3DPRESENT_PARAMETERS& presented) : params(presented)
    {
        // Apart from these two limits, the caps stay all zero.
        caps.MaxTextureWidth = 4096;
        caps.MaxTextureHeight = 4096;
    }

    // Returns whatever the test last set. Reset does not change it, so a test must set it back to
    // D3D_OK itself.
    HRESULT TestCooperativeLevel() override { return cooperativeLevel; }
    HRESULT GetDeviceCaps(D3DCAPS9* out) override
    {
        *out = caps;
        return D3D_OK;
    }
    void SetCursorPosition(int, int, DWORD) override {}
    // Every attempt is counted and its parameters are stored before the scripted result is
    // returned. A refused reset therefore still changes `params`, and with it the size
    // GetBackBuffer reports.
    HRESULT Reset(D3DPRESENT_PARAMETERS* p) override
    {
        ++resets;
        params = *p;
        return resetResult;
    }
    // The present is counted and logged even when `presentResult` reports a failure.
    HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override
    {
        ++presents;
        Log(LoggedCall{"Present"});
        return presentResult;
    }
    // Each call makes a new surface, with the format and size of the current `params` (the last
    // Reset or construction). The caller owns it and must release it. The buffer indices are
    // ignored.
    HRESULT GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9** out) override
    {
        D3DSURFACE_DESC desc{};
        desc.Format = params.BackBufferFormat;
        desc.Width = params.BackBufferWidth;
        desc.Height = params.BackBufferHeight;
        *out = new ScriptedSurface(desc);
        return D3D_OK;
    }
    // Sizes and formats are appended in creation order. `lastTexture` points at the newest texture
    // without holding a reference, while the caller receives the created object. Levels, usage and
    // pool are ignored.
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
    // Cube textures, depth-stencil surfaces, and fetching the render target or depth surface are
    // always refused.
    HRESULT CreateCubeTexture(UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DCubeTexture9**, HANDLE*) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT CreateVertexBuffer(UINT length, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9** out, HANDLE*) override
    {
        *out = new ScriptedVertexBuffer(length);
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
    // The call is logged before the scripted result, so a refused BeginScene still appears in the
    // log.
    HRESULT BeginScene() override
    {
        Log(LoggedCall{"BeginScene"});
        return beginSceneResult;
    }
    // EndScene always succeeds, because Log always returns D3D_OK.
    HRESULT EndScene() override { return Log(LoggedCall{"EndScene"}); }
    // Flags are logged as the first value and the colour as the second. Rectangles, depth and
    // stencil are not recorded.
    HRESULT Clear(DWORD, const D3DRECT*, DWORD flags, D3DCOLOR colour, float, DWORD) override
    {
        return Log("Clear", flags, colour);
    }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override
    {
        LoggedCall call{"SetTransform"};
        call.first = state;
        // The matrix is copied into the record, so later changes by the caller do not alter the
        // log. The pointer must not be null.
        call.matrix = *matrix;
        return Log(call);
    }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return D3D_OK; }
    HRESULT SetViewport(const D3DVIEWPORT9*) override { return D3D_OK; }
    HRESULT GetViewport(D3DVIEWPORT9*) override { return D3D_OK; }
    HRESULT SetMaterial(const D3DMATERIAL9* material) override
    {
        LoggedCall call{"SetMaterial"};
        call.material = *material;
        return Log(call);
    }
    // Only the light index is logged, not the light's contents.
    HRESULT SetLight(DWORD index, const D3DLIGHT9*) override { return Log("SetLight", index); }
    HRESULT LightEnable(DWORD index, BOOL enable) override { return Log("LightEnable", index, enable); }
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override
    {
        return Log("SetRenderState", state, value);
    }
    // Every render state reads back as 0, whatever was set.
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
    // The texture pointer is stored without a reference, so tests may only compare it by identity.
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override
    {
        LoggedCall call{"SetTexture"};
        call.first = stage;
        call.data = texture;
        return Log(call);
    }
    // The stage is dropped from both texture stage states and sampler states; only the type and
    // value are logged.
    HRESULT SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE type, DWORD value) override
    {
        return Log("SetTextureStageState", type, value);
    }
    HRESULT SetSamplerState(DWORD, D3DSAMPLERSTATETYPE type, DWORD value) override
    {
        return Log("SetSamplerState", type, value);
    }
    // Not written to the call log. The bound stream's bytes are copied at draw time, so later
    // writes to the buffer leave the record unchanged. With no stream bound the bytes are empty.
    // The primitive type and start vertex are ignored.
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT count) override
    {
        Draw draw{count, {}};
        if (stream != nullptr)
            draw.vertexBytes = stream->bytes;
        draws.push_back(std::move(draw));
        return D3D_OK;
    }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* vertices, UINT stride) override
    {
        LoggedCall call{"DrawPrimitiveUP"};
        call.first = type;
        call.second = count;
        // Only the pointer is kept, not the vertices, so the data can be read only while the
        // caller still holds it.
        call.data = vertices;
        call.stride = stride;
        return Log(call);
    }
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT count,
                                   const void* indices, D3DFORMAT indexFormat, const void* vertices,
                                   UINT stride) override
    {
        LoggedCall call{"DrawIndexedPrimitiveUP"};
        call.first = type;
        call.second = count;
        call.data = vertices;
        call.vertexCount = vertexCount;
        call.stride = stride;
        call.indexFormat = indexFormat;
        // For example, non-null indices with minIndex 0 give "indices from 0", while a minIndex of
        // 3 or null indices give "bad indices".
        call.parameter = indices != nullptr && minIndex == 0 ? "indices from 0" : "bad indices";
        return Log(call);
    }
    HRESULT SetFVF(DWORD fvf) override { return Log("SetFVF", fvf); }
    HRESULT SetVertexShader(IDirect3DVertexShader9*) override { return D3D_OK; }
    HRESULT SetPixelShader(IDirect3DPixelShader9*) override { return D3D_OK; }
    HRESULT SetStreamSource(UINT, IDirect3DVertexBuffer9* data, UINT, UINT) override
    {
        // The cast is valid only for buffers made by CreateVertexBuffer above. No reference is
        // taken, and the stream number, offset and stride are ignored.
        stream = static_cast<ScriptedVertexBuffer*>(data);
        return D3D_OK;
    }

    D3DPRESENT_PARAMETERS params;
    D3DCAPS9 caps{};
    // Each result is returned by its matching call until a test changes it.
    HRESULT cooperativeLevel = D3D_OK;
    HRESULT resetResult = D3D_OK;
    HRESULT presentResult = D3D_OK;
    HRESULT beginSceneResult = D3D_OK;
    int resets = 0;
    int presents = 0;
    std::vector<std::pair<UINT, UINT>> textureSizes;
    std::vector<D3DFORMAT> textureFormats;
    ScriptedTexture* lastTexture = nullptr;
    ScriptedVertexBuffer* stream = nullptr;
    std::vector<Draw> draws;

private:
    // Without a log, records are dropped. This always returns D3D_OK, so every method that returns
    // Log's value always succeeds.
    HRESULT Log(const LoggedCall& call)
    {
        if (log != nullptr)
            log->push_back(call);
        return D3D_OK;
    }
    // For calls described by at most two numbers.
    HRESULT Log(const char* name, DWORD first, DWORD second = 0)
    {
        LoggedCall call{name};
        call.first = first;
        call.second = second;
        return Log(call);
    }

    // Set only by the CallLog constructor. It is not owned, so the vector must outlive the device.
    CallLog* log = nullptr;
};
