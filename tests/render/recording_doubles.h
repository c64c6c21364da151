// Doubles that write every call the drawing makes into one shared log, so that
// a test can check order, arguments and the state in force at each draw.
// Only what a test must script (a failing scene or environment-map start) is
// configurable; everything else answers S_OK.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9.h"
#include "platform/win32/com_object.h"

#include <string>
#include <vector>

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

class RecordingDevice final : public ComObject<IDirect3DDevice9> {
public:
    explicit RecordingDevice(CallLog& shared) : log(shared) {}
    HRESULT beginSceneResult = S_OK;

    HRESULT TestCooperativeLevel() override { return S_OK; }
    HRESULT GetDeviceCaps(D3DCAPS9*) override { return S_OK; }
    void SetCursorPosition(int, int, DWORD) override {}
    HRESULT Reset(D3DPRESENT_PARAMETERS*) override { return S_OK; }
    HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override { return Log("Present"); }
    HRESULT GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9**) override { return E_NOTIMPL; }
    HRESULT CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture9**, HANDLE*) override
    {
        return E_NOTIMPL;
    }
    HRESULT CreateCubeTexture(UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DCubeTexture9**, HANDLE*) override
    {
        return E_NOTIMPL;
    }
    HRESULT CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9**, HANDLE*) override
    {
        return E_NOTIMPL;
    }
    HRESULT CreateDepthStencilSurface(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, BOOL, IDirect3DSurface9**,
                                      HANDLE*) override
    {
        return E_NOTIMPL;
    }
    HRESULT SetRenderTarget(DWORD, IDirect3DSurface9*) override { return S_OK; }
    HRESULT GetRenderTarget(DWORD, IDirect3DSurface9**) override { return E_NOTIMPL; }
    HRESULT SetDepthStencilSurface(IDirect3DSurface9*) override { return S_OK; }
    HRESULT GetDepthStencilSurface(IDirect3DSurface9**) override { return E_NOTIMPL; }
    HRESULT BeginScene() override
    {
        Log("BeginScene");
        return beginSceneResult;
    }
    HRESULT EndScene() override { return Log("EndScene"); }
    HRESULT Clear(DWORD, const D3DRECT*, DWORD flags, D3DCOLOR colour, float, DWORD) override
    {
        LoggedCall call{"Clear"};
        call.first = flags;
        call.second = colour;
        log.push_back(call);
        return S_OK;
    }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override
    {
        LoggedCall call{"SetTransform"};
        call.first = state;
        call.matrix = *matrix;
        log.push_back(call);
        return S_OK;
    }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return E_NOTIMPL; }
    HRESULT SetViewport(const D3DVIEWPORT9*) override { return S_OK; }
    HRESULT GetViewport(D3DVIEWPORT9*) override { return E_NOTIMPL; }
    HRESULT SetMaterial(const D3DMATERIAL9* material) override
    {
        LoggedCall call{"SetMaterial"};
        call.material = *material;
        log.push_back(call);
        return S_OK;
    }
    HRESULT SetLight(DWORD index, const D3DLIGHT9*) override { return Log("SetLight", index); }
    HRESULT LightEnable(DWORD index, BOOL enable) override { return Log("LightEnable", index, enable); }
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override
    {
        return Log("SetRenderState", state, value);
    }
    HRESULT GetRenderState(D3DRENDERSTATETYPE, DWORD*) override { return E_NOTIMPL; }
    HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE, IDirect3DStateBlock9**) override { return E_NOTIMPL; }
    HRESULT BeginStateBlock() override { return E_NOTIMPL; }
    HRESULT EndStateBlock(IDirect3DStateBlock9**) override { return E_NOTIMPL; }
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override
    {
        LoggedCall call{"SetTexture"};
        call.first = stage;
        call.data = texture;
        log.push_back(call);
        return S_OK;
    }
    HRESULT SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE type, DWORD value) override
    {
        return Log("SetTextureStageState", type, value);
    }
    HRESULT SetSamplerState(DWORD, D3DSAMPLERSTATETYPE type, DWORD value) override
    {
        return Log("SetSamplerState", type, value);
    }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) override { return E_NOTIMPL; }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* vertices, UINT stride) override
    {
        LoggedCall call{"DrawPrimitiveUP"};
        call.first = type;
        call.second = count;
        call.data = vertices;
        call.stride = stride;
        log.push_back(call);
        return S_OK;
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
        call.parameter = indices != nullptr && minIndex == 0 ? "indices from 0" : "bad indices";
        log.push_back(call);
        return S_OK;
    }
    HRESULT SetFVF(DWORD fvf) override { return Log("SetFVF", fvf); }
    HRESULT SetVertexShader(IDirect3DVertexShader9*) override { return S_OK; }
    HRESULT SetPixelShader(IDirect3DPixelShader9*) override { return S_OK; }
    HRESULT SetStreamSource(UINT, IDirect3DVertexBuffer9*, UINT, UINT) override { return S_OK; }

private:
    HRESULT Log(const char* name, DWORD first = 0, DWORD second = 0)
    {
        LoggedCall call{name};
        call.first = first;
        call.second = second;
        log.push_back(call);
        return S_OK;
    }
    CallLog& log;
};

class RecordingEffect final : public ComObject<ID3DXEffect> {
public:
    RecordingEffect(CallLog& shared, UINT passCount) : log(shared), passes(passCount) {}

    D3DXHANDLE GetParameterByName(D3DXHANDLE, LPCSTR name) override { return name; }
    D3DXHANDLE GetTechniqueByName(LPCSTR name) override { return name; }
    HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override
    {
        LoggedCall call{"effect.SetMatrix", parameter};
        call.matrix = *matrix;
        log.push_back(call);
        return S_OK;
    }
    HRESULT GetMatrix(D3DXHANDLE, D3DXMATRIX*) override { return E_NOTIMPL; }
    HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) override
    {
        LoggedCall call{"effect.SetTexture", parameter};
        call.data = texture;
        log.push_back(call);
        return S_OK;
    }
    HRESULT GetTexture(D3DXHANDLE, IDirect3DBaseTexture9**) override { return E_NOTIMPL; }
    HRESULT SetTechnique(D3DXHANDLE technique) override
    {
        log.push_back(LoggedCall{"effect.SetTechnique", technique});
        return S_OK;
    }
    D3DXHANDLE GetCurrentTechnique() override { return nullptr; }
    HRESULT Begin(UINT* passCount, DWORD flags) override
    {
        LoggedCall call{"effect.Begin"};
        call.first = flags;
        log.push_back(call);
        *passCount = passes;
        return S_OK;
    }
    HRESULT Pass(UINT pass) override
    {
        LoggedCall call{"effect.Pass"};
        call.first = pass;
        log.push_back(call);
        return S_OK;
    }
    HRESULT CommitChanges() override { return S_OK; }
    HRESULT End() override
    {
        log.push_back(LoggedCall{"effect.End"});
        return S_OK;
    }
    HRESULT GetDevice(IDirect3DDevice9**) override { return E_NOTIMPL; }
    HRESULT OnLostDevice() override { return S_OK; }
    HRESULT OnResetDevice() override { return S_OK; }

private:
    CallLog& log;
    UINT passes;
};

class RecordingMesh final : public ComObject<ID3DXMesh> {
public:
    explicit RecordingMesh(CallLog& shared) : log(shared) {}

    HRESULT DrawSubset(DWORD subset) override
    {
        LoggedCall call{"mesh.DrawSubset"};
        call.first = subset;
        log.push_back(call);
        return S_OK;
    }
    DWORD GetNumFaces() override { return 0; }
    DWORD GetNumVertices() override { return 0; }
    DWORD GetFVF() override { return 0; }
    DWORD GetNumBytesPerVertex() override { return 0; }
    HRESULT GetDevice(IDirect3DDevice9**) override { return E_NOTIMPL; }
    HRESULT LockVertexBuffer(DWORD, LPVOID*) override { return E_NOTIMPL; }
    HRESULT UnlockVertexBuffer() override { return E_NOTIMPL; }
    HRESULT LockIndexBuffer(DWORD, LPVOID*) override { return E_NOTIMPL; }
    HRESULT UnlockIndexBuffer() override { return E_NOTIMPL; }

private:
    CallLog& log;
};

class RecordingEnvMapRenderer final : public ComObject<ID3DXRenderToEnvMap> {
public:
    RecordingEnvMapRenderer(CallLog& shared, HRESULT answer) : log(shared), beginResult(answer) {}

    HRESULT GetDevice(IDirect3DDevice9**) override { return E_NOTIMPL; }
    HRESULT GetDesc(D3DXRTE_DESC*) override { return E_NOTIMPL; }
    HRESULT BeginCube(IDirect3DCubeTexture9* cube) override
    {
        LoggedCall call{"env.BeginCube"};
        call.data = cube;
        log.push_back(call);
        return beginResult;
    }
    HRESULT Face(D3DCUBEMAP_FACES face, DWORD mipFilter) override
    {
        LoggedCall call{"env.Face"};
        call.first = face;
        call.second = mipFilter;
        log.push_back(call);
        return S_OK;
    }
    HRESULT End(DWORD mipFilter) override
    {
        LoggedCall call{"env.End"};
        call.first = mipFilter;
        log.push_back(call);
        return S_OK;
    }
    HRESULT OnLostDevice() override { return S_OK; }
    HRESULT OnResetDevice() override { return S_OK; }

private:
    CallLog& log;
    HRESULT beginResult;
};
