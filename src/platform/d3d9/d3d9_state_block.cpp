/*
 * Implements a state block as a mask of chosen states plus a private DeviceState mirror. Capture
 * copies the masked parts of the device's current state into the mirror, and Apply pushes the
 * mirror's masked parts back through the device's own setters. Both directions go through one
 * Transfer template, which accepts any target with the device's setter names; BlockWriter is the
 * target that writes into the mirror. A block registers with its device when built and unregisters
 * when destroyed.
 */
#include "platform/d3d9/d3d9_state_block.h"

#include "platform/d3d9/d3d9_device.h"
#include "platform/win32/debug_log.h"

namespace {

// Hands every part of `from` that `mask` holds to `to`, one setter call per
// part. Capture and Apply both go through here, so that the two directions
// cannot hold different parts.
template <typename Target>
void Transfer(const StateMask& mask, const DeviceState& from, Target& to)
{
    // Render states are indexed by their type value directly, in both the mask and the state
    // array.
    for (DWORD i = 0; i < kRenderStateCount; ++i)
        if (mask.renderStates.test(i))
            to.SetRenderState(static_cast<D3DRENDERSTATETYPE>(i), from.renderStates[i]);
    // Type 0 is no state: the setters refuse it.
    for (DWORD stage = 0; stage < kTextureStageCount; ++stage)
        for (DWORD type = 1; type < kStageStateCount; ++type)
            if (mask.stageStates.test(stage * kStageStateCount + type))
                to.SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type),
                                        from.stageStates[stage][type]);
    // Texture bits are indexed by sampler alone, while sampler-state bits use sampler times
    // kSamplerStateCount plus type.
    for (DWORD sampler = 0; sampler < kSamplerCount; ++sampler) {
        for (DWORD type = 1; type < kSamplerStateCount; ++type)
            if (mask.samplerStates.test(sampler * kSamplerStateCount + type))
                to.SetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(type), from.samplerStates[sampler][type]);
        if (mask.textures.test(sampler))
            to.SetTexture(sampler, from.textures[sampler]);
    }
    // kSlots[slot] must be the type that TransformSlotOf maps back to slot; otherwise a capture
    // stores a matrix under one slot and Apply reads another.
    static const D3DTRANSFORMSTATETYPE kSlots[kTransformSlotCount] = {
        D3DTS_WORLD,    D3DTS_VIEW,     D3DTS_PROJECTION, D3DTS_TEXTURE0, D3DTS_TEXTURE1, D3DTS_TEXTURE2,
        D3DTS_TEXTURE3, D3DTS_TEXTURE4, D3DTS_TEXTURE5,   D3DTS_TEXTURE6, D3DTS_TEXTURE7};
    // Transfer passes a pointer into `from`, so the target copies the matrix instead of keeping
    // that pointer.
    for (int slot = 0; slot < kTransformSlotCount; ++slot)
        if (mask.transforms.test(static_cast<size_t>(slot)))
            to.SetTransform(kSlots[slot], &from.transforms[slot]);
    // An index never set holds Direct3D's default light, switched off.
    for (const auto& [index, held] : mask.lights) {
        // Only the indices the mask holds are visited, whether or not the source has ever seen
        // them.
        const auto found = from.lights.find(index);
        const D3DLIGHT9 light = found != from.lights.end() ? found->second.light : DefaultLight();
        to.SetLight(index, &light);
    }
    for (const auto& [index, held] : mask.lightEnables) {
        const auto found = from.lights.find(index);
        // An index missing from the source's lights is applied as disabled.
        to.LightEnable(index, found != from.lights.end() && found->second.enabled);
    }
    if (mask.material)
        to.SetMaterial(&from.material);
    if (mask.fvf)
        to.SetFVF(from.fvf);
    // Only stream 0 is part of a block.
    if (mask.streamSource)
        to.SetStreamSource(0, from.streamSource, from.streamOffset, from.streamStride);
    if (mask.viewport)
        to.SetViewport(&from.viewport);
}

// The block's side of a capture: the same setters, writing its own mirror.
struct BlockWriter {
    // This is the block's own mirror; every setter below writes into it directly.
    DeviceState& state;

    void SetRenderState(D3DRENDERSTATETYPE type, DWORD value) { state.renderStates[type] = value; }
    void SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
    {
        state.stageStates[stage][type] = value;
    }
    void SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
    {
        state.samplerStates[sampler][type] = value;
    }
    void SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture) { state.textures[sampler] = texture; }
    void SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix)
    {
        // Matrices are stored by slot, not by their Direct3D type value.
        state.transforms[TransformSlotOf(type)] = *matrix;
    }
    // operator[] creates the entry if the index is new, so capturing an unseen light adds it to
    // the mirror.
    void SetLight(DWORD index, const D3DLIGHT9* light) { state.lights[index].light = *light; }
    void LightEnable(DWORD index, bool enabled) { state.lights[index].enabled = enabled; }
    void SetMaterial(const D3DMATERIAL9* material) { state.material = *material; }
    void SetFVF(DWORD fvf) { state.fvf = fvf; }
    void SetStreamSource(UINT, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
    {
        state.streamSource = buffer;
        state.streamOffset = offset;
        state.streamStride = stride;
    }
    void SetViewport(const D3DVIEWPORT9* viewport) { state.viewport = *viewport; }
};

}  // namespace

D3D9StateBlock::D3D9StateBlock(D3D9Device* device) : DeviceChild(device, true)
{
    // The mirror starts from default values, so applying a part that was never captured pushes
    // that default.
    SetDefaultDeviceState(&state, false, 0, 0);
    device->Track(this);
}

D3D9StateBlock::~D3D9StateBlock()
{
    Device()->Untrack(this);
}

HRESULT D3D9StateBlock::Capture()
{
    // Capture is refused while the device records, but Apply is not.
    REFUSE_IF(Device()->Recording(), D3DERR_INVALIDCALL, StateBlockWhileRecording);
    BlockWriter writer{state};
    Transfer(mask, Device()->State(), writer);
    return D3D_OK;
}

HRESULT D3D9StateBlock::Apply()
{
    // Through the device's setters, so that applying while recording is recorded.
    Transfer(mask, state, *Device());
    // The setters' results are discarded by Transfer, so Apply reports success whatever they
    // return, and it leaves the mirror unchanged.
    return D3D_OK;
}
