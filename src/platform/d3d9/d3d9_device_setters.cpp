/*
 * Setters and getters for the Direct3D state mirror, plus state-block recording. Each setter
 * validates its arguments, writes through Target, which it calls with the dirty groups the change
 * feeds, and while a block is recording also sets the matching bit or flag in recordingMask.
 * Getters read the member state directly. BeginStateBlock creates the block and points
 * recordingState and recordingMask into it; EndStateBlock hands the block to the caller and clears
 * all three pointers, so the two calls must alternate.
 */
#include "platform/d3d9/d3d9_device.h"

#include "platform/d3d9/d3d9_cube_texture.h"
#include "platform/d3d9/d3d9_state_block.h"
#include "platform/d3d9/d3d9_texture.h"
#include "platform/d3d9/d3d9_vertex_buffer.h"
#include "platform/win32/debug_log.h"
#include "platform/win32/out_of_memory.h"

HRESULT D3D9Device::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix)
{
    // Only world 0, view, projection and the eight texture transforms have slots; anything else,
    // such as a second world matrix, is refused before the matrix pointer is looked at.
    const int slot = TransformSlotOf(State);
    REFUSE_IF(slot < 0, D3DERR_INVALIDCALL, TransformNotKept, State);
    REFUSE_IF(!pMatrix, D3DERR_INVALIDCALL, NoMatrix);
    Target(kDirtyConstants).transforms[slot] = *pMatrix;
    if (recording)
        recordingMask->transforms.set(static_cast<size_t>(slot));
    return D3D_OK;
}

HRESULT D3D9Device::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix)
{
    const int slot = TransformSlotOf(State);
    REFUSE_IF(slot < 0, D3DERR_INVALIDCALL, TransformNotKept, State);
    REFUSE_IF(!pMatrix, D3DERR_INVALIDCALL, NoMatrix);
    *pMatrix = state.transforms[slot];
    return D3D_OK;
}

HRESULT D3D9Device::SetMaterial(const D3DMATERIAL9* pMaterial)
{
    REFUSE_IF(!pMaterial, D3DERR_INVALIDCALL, NoMaterial);
    Target(kDirtyConstants).material = *pMaterial;
    if (recording)
        recordingMask->material = true;
    return D3D_OK;
}

HRESULT D3D9Device::SetLight(DWORD Index, const D3DLIGHT9* pLight)
{
    REFUSE_IF(!pLight, D3DERR_INVALIDCALL, NoLight);
    REFUSE_IF(pLight->Type < D3DLIGHT_POINT || pLight->Type > D3DLIGHT_DIRECTIONAL, D3DERR_INVALIDCALL,
              LightTypeUnknown, pLight->Type);
    // try_emplace stores the light with enabled false on first use; for an index already present
    // only the light record is replaced, so its enable flag survives.
    auto [slot, inserted] =
        Target(kDirtyProgram | kDirtyConstants).lights.try_emplace(Index, LightSlot{*pLight, false});
    if (!inserted)
        slot->second.light = *pLight;
    if (recording)
        recordingMask->lights[Index] = true;
    return D3D_OK;
}

HRESULT D3D9Device::LightEnable(DWORD Index, BOOL Enable)
{
    // An index never set gets DefaultLight first, so disabling an unknown index still creates an
    // entry.
    auto [slot, inserted] =
        Target(kDirtyProgram | kDirtyConstants).lights.try_emplace(Index, LightSlot{DefaultLight(), false});
    (void)inserted;
    slot->second.enabled = Enable != FALSE;
    if (recording)
        recordingMask->lightEnables[Index] = true;
    return D3D_OK;
}

HRESULT D3D9Device::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value)
{
    // State indexes a 256-entry array; RenderStateFeeds gives Store the groups the value feeds,
    // while Target itself is called with none.
    REFUSE_IF(State >= kRenderStateCount, D3DERR_INVALIDCALL, RenderStateUnknown, State);
    Store(Target(0).renderStates[State], Value, RenderStateFeeds(State));
    if (recording)
        recordingMask->renderStates.set(State);
    return D3D_OK;
}

HRESULT D3D9Device::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue)
{
    REFUSE_IF(State >= kRenderStateCount, D3DERR_INVALIDCALL, RenderStateUnknown, State);
    REFUSE_IF(!pValue, D3DERR_INVALIDCALL, NoValueOut);
    *pValue = state.renderStates[State];
    return D3D_OK;
}

HRESULT D3D9Device::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture)
{
    REFUSE_IF(Stage >= kSamplerCount, D3DERR_INVALIDCALL, SamplerOutOfRange, Stage);
    // nullptr unbinds; anything else must be a D3D9Texture or D3D9CubeTexture made by this device.
    if (pTexture) {
        const DeviceChild* child = dynamic_cast<D3D9Texture*>(pTexture);
        if (!child)
            child = dynamic_cast<D3D9CubeTexture*>(pTexture);
        REFUSE_IF(!child, D3DERR_INVALIDCALL, TextureNotOurs, pTexture);
        REFUSE_IF(child->Device() != this, D3DERR_INVALIDCALL, TextureOfAnotherDevice, pTexture);
    }
    // Only stage 0 takes part in drawing, so binding to any other stage raises no dirty group.
    Target(Stage == 0 ? kDirtyProgram : 0u).textures[Stage] = pTexture;
    if (recording)
        recordingMask->textures.set(Stage);
    return D3D_OK;
}

HRESULT D3D9Device::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value)
{
    REFUSE_IF(Stage >= kTextureStageCount, D3DERR_INVALIDCALL, StageOutOfRange, Stage);
    // Type 0 is not a state and is refused; the mask bit is Stage * 33 + Type, so stage 1 COLOROP
    // (1) is bit 34.
    REFUSE_IF(Type == 0 || Type >= kStageStateCount, D3DERR_INVALIDCALL, StageStateUnknown, Type);
    Store(Target(0).stageStates[Stage][Type], Value, StageStateFeeds(Stage, Type));
    if (recording)
        recordingMask->stageStates.set(Stage * kStageStateCount + Type);
    return D3D_OK;
}

HRESULT D3D9Device::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value)
{
    REFUSE_IF(Sampler >= kSamplerCount, D3DERR_INVALIDCALL, SamplerOutOfRange, Sampler);
    // The mask bit is Sampler * 14 + Type: sampler 2 with D3DSAMP_MAGFILTER (5) is bit 33.
    REFUSE_IF(Type == 0 || Type >= kSamplerStateCount, D3DERR_INVALIDCALL, SamplerStateUnknown, Type);
    Store(Target(0).samplerStates[Sampler][Type], Value, SamplerStateFeeds(Sampler, Type));
    if (recording)
        recordingMask->samplerStates.set(Sampler * kSamplerStateCount + Type);
    return D3D_OK;
}

HRESULT D3D9Device::SetFVF(DWORD FVF)
{
    // Any FVF value is stored as given and marks the program dirty.
    Target(kDirtyProgram).fvf = FVF;
    if (recording)
        recordingMask->fvf = true;
    return D3D_OK;
}

// nullptr succeeds without touching state, so clearing a shader is a no-op.
HRESULT D3D9Device::SetVertexShader(IDirect3DVertexShader9* pShader)
{
    // Only the fixed function is emulated.
    REFUSE_IF(pShader, D3DERR_INVALIDCALL, ShadersNotEmulated);
    return D3D_OK;
}

HRESULT D3D9Device::SetPixelShader(IDirect3DPixelShader9* pShader)
{
    REFUSE_IF(pShader, D3DERR_INVALIDCALL, ShadersNotEmulated);
    return D3D_OK;
}

HRESULT D3D9Device::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                                    UINT Stride)
{
    // Only stream 0 exists; nullptr unbinds, and offset and stride are stored as given without
    // raising a dirty group.
    REFUSE_IF(StreamNumber != 0, D3DERR_INVALIDCALL, StreamOutOfRange, StreamNumber);
    auto* buffer = dynamic_cast<D3D9VertexBuffer*>(pStreamData);
    REFUSE_IF(pStreamData && !buffer, D3DERR_INVALIDCALL, BufferNotOurs, pStreamData);
    REFUSE_IF(buffer && buffer->Device() != this, D3DERR_INVALIDCALL, BufferOfAnotherDevice, pStreamData);
    DeviceState& target = Target(0);
    target.streamSource = buffer;
    target.streamOffset = OffsetInBytes;
    target.streamStride = Stride;
    if (recording)
        recordingMask->streamSource = true;
    return D3D_OK;
}

// ---- State blocks -------------------------------------------------------------------------

HRESULT D3D9Device::CreateStateBlock(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB)
{
    REFUSE_IF(!ppSB, D3DERR_INVALIDCALL, NoStateBlockOut);
    *ppSB = nullptr;
    // Only D3DSBT_ALL blocks are made, and not while a block is being recorded.
    REFUSE_IF(Type != D3DSBT_ALL, D3DERR_INVALIDCALL, StateBlockTypeUnsupported, Type);
    REFUSE_IF(recording, D3DERR_INVALIDCALL, StateBlockWhileRecording);
    return OutOfMemoryAs(E_OUTOFMEMORY, [&] {
        auto* block = new D3D9StateBlock(this);
        // StateMask::All marks only the light indices present in the live state now; Capture runs
        // after the mask is set.
        block->Mask() = StateMask::All(state);
        block->Capture();
        *ppSB = block;
        return D3D_OK;
    });
}

HRESULT D3D9Device::BeginStateBlock()
{
    REFUSE_IF(recording, D3DERR_INVALIDCALL, StateBlockWhileRecording);
    // If allocation fails, recording stays null and the two mirror pointers are left untouched.
    const HRESULT hr = OutOfMemoryAs(E_OUTOFMEMORY, [&] {
        recording = new D3D9StateBlock(this);
        return D3D_OK;
    });
    if (FAILED(hr))
        return hr;
    // recordingState and recordingMask point into the block itself and are valid only until
    // EndStateBlock clears them.
    recordingState = &recording->State();
    recordingMask = &recording->Mask();
    return D3D_OK;
}

HRESULT D3D9Device::EndStateBlock(IDirect3DStateBlock9** ppSB)
{
    // ppSB is checked before recording, so a null out pointer leaves recording active.
    REFUSE_IF(!ppSB, D3DERR_INVALIDCALL, NoStateBlockOut);
    REFUSE_IF(!recording, D3DERR_INVALIDCALL, NotRecording);
    *ppSB = recording;
    // The block passes to the caller without a Capture: it holds only what the setters wrote while
    // recording.
    recording = nullptr;
    recordingState = nullptr;
    recordingMask = nullptr;
    return D3D_OK;
}
