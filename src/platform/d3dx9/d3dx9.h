// D3DX9 over the Direct3D 9 stand-in, libjpeg-turbo and libpng: the utility
// calls the program makes, with D3DX9's documented names, signatures and values.
//
// Implemented:
//  - D3DXCreateTextureFromFileA: JPEG (baseline or progressive; colour, grey,
//    CMYK or YCCK) and PNG (any kind; transparency laid over black), told
//    apart by content, decoded to a managed X8R8G8B8 texture with a full mip
//    chain. Sides that are not powers of two are stretched up to the next power
//    of two, as D3DX does by default; pictures larger than the device or 2048
//    a side are reduced while they are decoded (refused only past 40
//    megapixels at 1/8 scale, or a progressive JPEG needing over 256 MB to
//    decode). A file that is missing or that
//    the decoder finds damaged, even one it could half decode, fails with
//    D3DXERR_INVALIDDATA and one line on stderr naming the file and why.
//  - Every allocation that fails comes back as E_OUTOFMEMORY, never as an
//    exception.
//  - D3DXCreateSphere: positions and normals (D3DFVF_XYZ | D3DFVF_NORMAL),
//    16-bit indices, one subset; DrawSubset, counts, vertex/index locks.
//  - D3DXCreateEffect: effect text with texture and matrix parameters,
//    techniques, passes and fixed-function state assignments; Begin, Pass,
//    CommitChanges, End (state saved and restored unless
//    D3DXFX_DONOTSAVESTATE), SetMatrix/SetTexture/SetTechnique and their
//    getters, OnLostDevice/OnResetDevice. Shader blocks are parsed and kept.
//  - D3DXCreateRenderToEnvMap with BeginCube, Face, End (one mip level).
//  - D3DXCreateCubeTexture, and the math helpers of d3dx9_math.h.
//
// Not implemented (E_NOTIMPL or D3DERR_INVALIDCALL): other image formats
// (D3DXERR_INVALIDDATA, as for a damaged file), colour keys and explicit sizes or filters (the Ex loaders), adjacency
// buffers, mesh cloning and optimisation, selecting a technique that holds a
// shader, effect pools, macros and #include lines, float/vector/integer
// parameters, sphere/hemisphere/parabolic environment maps, renderers with
// more than one mip level.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9_math.h"

constexpr UINT D3DX_DEFAULT = static_cast<UINT>(-1);

constexpr HRESULT D3DXERR_INVALIDDATA = MAKE_D3DHRESULT(2905);  // 0x88760B59

// ID3DXEffect::Begin flags.
constexpr DWORD D3DXFX_DONOTSAVESTATE = 1 << 0;

// Parameters and techniques are named by their names; the handles the effect
// hands out are names too.
typedef const char* D3DXHANDLE;

struct D3DXMACRO {
    LPCSTR Name;
    LPCSTR Definition;
};

struct ID3DXInclude;     // include handlers are not supported
struct ID3DXEffectPool;  // effect pools are not supported

struct ID3DXBuffer {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;

protected:
    virtual ~ID3DXBuffer() = default;
};

struct ID3DXMesh {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // Sets the mesh's FVF and draws the faces of the subset with the device's
    // current states and transforms; an unknown subset draws nothing.
    virtual HRESULT DrawSubset(DWORD AttribId) = 0;
    virtual DWORD GetNumFaces() = 0;
    virtual DWORD GetNumVertices() = 0;
    virtual DWORD GetFVF() = 0;
    virtual DWORD GetNumBytesPerVertex() = 0;
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
    virtual HRESULT LockVertexBuffer(DWORD Flags, LPVOID* ppData) = 0;
    virtual HRESULT UnlockVertexBuffer() = 0;
    virtual HRESULT LockIndexBuffer(DWORD Flags, LPVOID* ppData) = 0;
    virtual HRESULT UnlockIndexBuffer() = 0;

protected:
    virtual ~ID3DXMesh() = default;
};

struct ID3DXEffect {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

    virtual D3DXHANDLE GetParameterByName(D3DXHANDLE hParameter, LPCSTR pName) = 0;
    virtual D3DXHANDLE GetTechniqueByName(LPCSTR pName) = 0;
    virtual HRESULT SetMatrix(D3DXHANDLE hParameter, const D3DXMATRIX* pMatrix) = 0;
    virtual HRESULT GetMatrix(D3DXHANDLE hParameter, D3DXMATRIX* pMatrix) = 0;
    virtual HRESULT SetTexture(D3DXHANDLE hParameter, IDirect3DBaseTexture9* pTexture) = 0;
    virtual HRESULT GetTexture(D3DXHANDLE hParameter, IDirect3DBaseTexture9** ppTexture) = 0;

    virtual HRESULT SetTechnique(D3DXHANDLE hTechnique) = 0;
    virtual D3DXHANDLE GetCurrentTechnique() = 0;

    // A parameter set while a pass is applied reaches the device at once, so a
    // new world matrix between two draws of one pass moves the second draw.
    virtual HRESULT Begin(UINT* pPasses, DWORD Flags) = 0;
    virtual HRESULT Pass(UINT Pass) = 0;
    virtual HRESULT CommitChanges() = 0;
    virtual HRESULT End() = 0;

    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;

protected:
    virtual ~ID3DXEffect() = default;
};

struct D3DXRTE_DESC {
    UINT Size;
    UINT MipLevels;
    D3DFORMAT Format;
    BOOL DepthStencil;
    D3DFORMAT DepthStencilFormat;
};

struct ID3DXRenderToEnvMap {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
    virtual HRESULT GetDesc(D3DXRTE_DESC* pDesc) = 0;

    // BeginCube opens a scene and keeps the device's render target, depth
    // surface and viewport; each Face points drawing at that face of the cube
    // with the renderer's own depth buffer; End closes the scene and gives the
    // device back what BeginCube kept.
    virtual HRESULT BeginCube(IDirect3DCubeTexture9* pCubeTex) = 0;
    virtual HRESULT Face(D3DCUBEMAP_FACES Face, DWORD MipFilter) = 0;
    virtual HRESULT End(DWORD MipFilter) = 0;

    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;

protected:
    virtual ~ID3DXRenderToEnvMap() = default;
};

typedef ID3DXBuffer* LPD3DXBUFFER;
typedef ID3DXMesh* LPD3DXMESH;
typedef ID3DXEffect* LPD3DXEFFECT;
typedef ID3DXRenderToEnvMap* LPD3DXRenderToEnvMap;
typedef ID3DXInclude* LPD3DXINCLUDE;
typedef ID3DXEffectPool* LPD3DXEFFECTPOOL;

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* pDevice, LPCSTR pSrcFile, IDirect3DTexture9** ppTexture);

HRESULT D3DXCreateSphere(IDirect3DDevice9* pDevice, float Radius, UINT Slices, UINT Stacks, ID3DXMesh** ppMesh,
                         ID3DXBuffer** ppAdjacency);

// A malformed text fails with D3DXERR_INVALIDDATA and, when asked for, a buffer
// holding "line N: what was wrong" as a zero-terminated string.
HRESULT D3DXCreateEffect(IDirect3DDevice9* pDevice, const void* pSrcData, UINT SrcDataLen, const D3DXMACRO* pDefines,
                         ID3DXInclude* pInclude, DWORD Flags, ID3DXEffectPool* pPool, ID3DXEffect** ppEffect,
                         ID3DXBuffer** ppCompilationErrors);

HRESULT D3DXCreateRenderToEnvMap(IDirect3DDevice9* pDevice, UINT Size, UINT MipLevels, D3DFORMAT Format,
                                 BOOL DepthStencil, D3DFORMAT DepthStencilFormat,
                                 ID3DXRenderToEnvMap** ppRenderToEnvMap);

HRESULT D3DXCreateCubeTexture(IDirect3DDevice9* pDevice, UINT Size, UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                              D3DPOOL Pool, IDirect3DCubeTexture9** ppCubeTexture);
