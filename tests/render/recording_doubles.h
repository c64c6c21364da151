// The D3DX doubles that write every call the drawing makes into the call log
// the device double shares, so that a test can check order, arguments and the
// state in force at each draw. Only what a test must script (a failing
// environment-map start) is configurable; everything else answers S_OK.
#pragma once

#include "device_double.h"
#include "platform/d3dx9/d3dx9.h"

// Records effect calls into the shared log. The handles it gives out are the very name strings it
// is asked for, so a logged call's parameter or technique is that name.
class RecordingEffect final : public ComObject<ID3DXEffect> {
public:
    RecordingEffect(CallLog& shared, UINT passCount) : log(shared), passes(passCount) {}

    // The returned handle is the name pointer itself. A later SetMatrix logs it as the parameter,
    // so a test can match a call by the name "matView".
    D3DXHANDLE GetParameterByName(D3DXHANDLE, LPCSTR name) override { return name; }
    D3DXHANDLE GetTechniqueByName(LPCSTR name) override { return name; }
    HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override
    {
        LoggedCall call{"effect.SetMatrix", parameter};
        // Copies the matrix into the log entry so a test can read its values after the call. The
        // pointer is read without a check, so it must not be null.
        call.matrix = *matrix;
        log.push_back(call);
        return S_OK;
    }
    // The getters answer E_NOTIMPL, so drawing code that reads a matrix or texture back would see
    // a failure here.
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
    // Writes back the pass count given at construction. With a count of 1, a caller that loops
    // over the passes makes one Pass call between Begin and End. passCount must not be null.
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

    // DrawSubset is the only call this mesh logs. Its face, vertex and layout queries all answer
    // 0, and locking fails with E_NOTIMPL.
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

// Only the answer to BeginCube can be scripted. Face and End log their arguments and return S_OK.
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
        // The entry is logged before the scripted code is returned. A failing start therefore
        // still leaves the single "env.BeginCube" entry, which a test can count.
        return beginResult;
    }
    HRESULT Face(D3DCUBEMAP_FACES face, DWORD mipFilter) override
    {
        LoggedCall call{"env.Face"};
        // first carries the cube face and second the mip filter, the same fields the device
        // double's entries use.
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
