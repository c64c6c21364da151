/*
 * Turns the state mirror into GL work for clears and draws, and holds the target, viewport and
 * scene setters that feed it. BindTargets pairs the current colour and depth surfaces for the
 * backend. PrepareDraw checks the vertex format, rebuilds only the cached key, constants, output,
 * and sampler settings whose dirty bits are set, then flushes them in a fixed order. The draw
 * entry points validate their ranges, resolve vertex memory from a buffer or from caller memory,
 * and all end in DrawFromMemory. While the swap chain is not operational, Clear and the draws
 * succeed without doing anything.
 */
#include "platform/d3d9/d3d9_device.h"

#include <algorithm>

#include "platform/d3d9/d3d9_cube_texture.h"
#include "platform/d3d9/d3d9_texture.h"
#include "platform/d3d9/d3d9_vertex_buffer.h"
#include "platform/win32/debug_log.h"

namespace {

// Vertices consumed by a primitive count: a triangle strip of 4 primitives needs 4 + 2 = 6
// vertices, a triangle list of 4 needs 12. An unknown type gives 0, which the callers refuse as
// PrimitiveTypeUnknown.
UINT VertexCountOf(D3DPRIMITIVETYPE type, UINT primitives)
{
    switch (type) {
    case D3DPT_POINTLIST:
        return primitives;
    case D3DPT_LINELIST:
        return primitives * 2;
    case D3DPT_LINESTRIP:
        return primitives + 1;
    case D3DPT_TRIANGLELIST:
        return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitives + 2;
    default:
        return 0;
    }
}

}  // namespace

// A null surface reads as Kind::None and never counts as a mismatch. With the back buffer (Window)
// as colour and a created depth surface (not Window), the pair is mixed and
// PlaceOwnSurfaces(false) runs first.
void D3D9Device::BindTargets()
{
    auto kindOf = [](const D3D9Surface* surface) { return surface ? surface->Target().kind : GlTarget::Kind::None; };
    // GL cannot pair the window's buffers with any other: such a pair moves
    // the device's own surfaces out of the window until the next present.
    const GlTarget::Kind colour = kindOf(renderTarget);
    const GlTarget::Kind depth = kindOf(depthStencil);
    if (colour != GlTarget::Kind::None && depth != GlTarget::Kind::None &&
        (colour == GlTarget::Kind::Window) != (depth == GlTarget::Kind::Window))
        PlaceOwnSurfaces(false);
    // Target() is read after the move, so the backend gets where the own surfaces now live, not
    // where they were.
    backend->SetTargets(renderTarget ? renderTarget->Target() : GlTarget{},
                        depthStencil ? depthStencil->Target() : GlTarget{});
}

// ---- Targets and viewport -----------------------------------------------------------

HRESULT D3D9Device::SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget)
{
    D3D9Surface* surface = SurfaceOf(pRenderTarget);
    REFUSE_IF(RenderTargetIndex != 0, D3DERR_INVALIDCALL, NoSuchRenderTarget, RenderTargetIndex);
    REFUSE_IF(!surface, D3DERR_INVALIDCALL, SurfaceNotOfDevice, pRenderTarget);
    REFUSE_IF(!(surface->Desc().Usage & D3DUSAGE_RENDERTARGET), D3DERR_INVALIDCALL, SurfaceNotRenderTarget,
              surface->Desc().Usage);
    renderTarget = surface;
    // As in Direct3D 9, a new target brings a viewport covering all of it.
    state.viewport = {0, 0, surface->Desc().Width, surface->Desc().Height, 0.0f, 1.0f};
    // The viewport feeds the constants, so they are rebuilt at the next draw. This write bypasses
    // Target, so it reaches the device's state even while a block is recording.
    dirty |= kDirtyConstants;
    return D3D_OK;
}

HRESULT D3D9Device::GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget)
{
    REFUSE_IF(RenderTargetIndex != 0, D3DERR_INVALIDCALL, NoSuchRenderTarget, RenderTargetIndex);
    REFUSE_IF(!ppRenderTarget, D3DERR_INVALIDCALL, NoSurfaceOut);
    *ppRenderTarget = nullptr;
    // With no target bound, the out pointer stays null and the call reports D3DERR_NOTFOUND;
    // otherwise the caller gets its own reference.
    if (!renderTarget)
        return D3DERR_NOTFOUND;
    *ppRenderTarget = renderTarget->Public();
    (*ppRenderTarget)->AddRef();
    return D3D_OK;
}

HRESULT D3D9Device::SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil)
{
    // Null unbinds depth; afterwards a Z or stencil Clear is refused and PrepareDraw turns depth
    // testing off.
    if (!pNewZStencil) {
        depthStencil = nullptr;
        return D3D_OK;
    }
    D3D9Surface* surface = SurfaceOf(pNewZStencil);
    REFUSE_IF(!surface, D3DERR_INVALIDCALL, SurfaceNotOfDevice, pNewZStencil);
    REFUSE_IF(!(surface->Desc().Usage & D3DUSAGE_DEPTHSTENCIL), D3DERR_INVALIDCALL, SurfaceNotDepthStencil,
              surface->Desc().Usage);
    depthStencil = surface;
    return D3D_OK;
}

HRESULT D3D9Device::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface)
{
    REFUSE_IF(!ppZStencilSurface, D3DERR_INVALIDCALL, NoSurfaceOut);
    *ppZStencilSurface = nullptr;
    if (!depthStencil)
        return D3DERR_NOTFOUND;
    *ppZStencilSurface = depthStencil->Public();
    (*ppZStencilSurface)->AddRef();
    return D3D_OK;
}

HRESULT D3D9Device::SetViewport(const D3DVIEWPORT9* pViewport)
{
    REFUSE_IF(!pViewport, D3DERR_INVALIDCALL, NoViewport);
    // Bounds are checked against the current target, so one must be bound. With a 640-wide target,
    // X = 600 and Width = 50 give 650 > 640 and are refused.
    REFUSE_IF(!renderTarget, D3DERR_INVALIDCALL, NoRenderTarget);
    const D3DSURFACE_DESC& target = renderTarget->Desc();
    const D3DVIEWPORT9& v = *pViewport;
    REFUSE_IF(v.Width == 0, D3DERR_INVALIDCALL, ViewportEmpty, v.Width, v.Height);
    REFUSE_IF(v.Height == 0, D3DERR_INVALIDCALL, ViewportEmpty, v.Width, v.Height);
    REFUSE_IF(v.X + v.Width > target.Width, D3DERR_INVALIDCALL, ViewportOutsideTarget, v.X, v.Width, target.Width);
    REFUSE_IF(v.Y + v.Height > target.Height, D3DERR_INVALIDCALL, ViewportOutsideTarget, v.Y, v.Height, target.Height);
    // Written as a negated range so that a NaN depth is refused as well.
    REFUSE_IF(!(v.MinZ >= 0.0f && v.MinZ <= 1.0f), D3DERR_INVALIDCALL, ViewportDepthOutOfRange, v.MinZ);
    REFUSE_IF(!(v.MaxZ >= 0.0f && v.MaxZ <= 1.0f), D3DERR_INVALIDCALL, ViewportDepthOutOfRange, v.MaxZ);
    // Target marks the constants dirty only when not recording; while recording, the value goes to
    // the block and the mask marks the viewport as captured.
    Target(kDirtyConstants).viewport = v;
    if (recording)
        recordingMask->viewport = true;
    return D3D_OK;
}

HRESULT D3D9Device::GetViewport(D3DVIEWPORT9* pViewport)
{
    // Reads the device's own viewport, not one being recorded.
    REFUSE_IF(!pViewport, D3DERR_INVALIDCALL, NoViewport);
    *pViewport = state.viewport;
    return D3D_OK;
}

// ---- Scenes and clearing --------------------------------------------------------------

HRESULT D3D9Device::BeginScene()
{
    // inScene is only set and checked by BeginScene and EndScene; Clear and the draws do not
    // consult it.
    REFUSE_IF(inScene, D3DERR_INVALIDCALL, SceneAlreadyBegun);
    inScene = true;
    return D3D_OK;
}

HRESULT D3D9Device::EndScene()
{
    REFUSE_IF(!inScene, D3DERR_INVALIDCALL, SceneNotBegun);
    inScene = false;
    return D3D_OK;
}

HRESULT D3D9Device::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil)
{
    // Only the three clear flags are known, and at least one must be given.
    REFUSE_IF(Flags == 0, D3DERR_INVALIDCALL, ClearNothing);
    REFUSE_IF(Flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL), D3DERR_INVALIDCALL, ClearFlagsUnknown,
              Flags);
    REFUSE_IF(Count > 0 && !pRects, D3DERR_INVALIDCALL, NoClearRects, Count);
    REFUSE_IF((Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthStencil, D3DERR_INVALIDCALL, NoDepthStencil,
              Flags);
    // The previous check has already refused a stencil clear with no depth surface, so
    // depthStencil is not null here.
    REFUSE_IF((Flags & D3DCLEAR_STENCIL) && !depthStencil->Target().hasStencil, D3DERR_INVALIDCALL, NoStencil);
    REFUSE_IF(!renderTarget && (Flags & D3DCLEAR_TARGET), D3DERR_INVALIDCALL, NoRenderTarget);
    // A device that is not operational accepts the clear and does nothing.
    if (!swapChain.Operational())
        return D3D_OK;
    // The context is made current before BindTargets, which may move surfaces and set GL targets.
    backend->MakeCurrent();
    BindTargets();
    // Direct3D clears the viewport, or the given rectangles inside it.
    const D3DVIEWPORT9& v = state.viewport;
    // A viewport at X = 10 with Width = 100 gives left 10 and right 110.
    const RECT viewport{static_cast<LONG>(v.X), static_cast<LONG>(v.Y), static_cast<LONG>(v.X + v.Width),
                        static_cast<LONG>(v.Y + v.Height)};
    // Z is clamped into [0, 1] rather than refused.
    const float z = std::clamp(Z, 0.0f, 1.0f);
    if (Count == 0) {
        backend->Clear(Flags, Color, z, Stencil, viewport);
        return D3D_OK;
    }
    // Each rectangle is clipped to the viewport: (0,0)-(50,50) against viewport (10,10)-(110,110)
    // clears (10,10)-(50,50). Rectangles left empty by clipping are skipped.
    for (DWORD i = 0; i < Count; ++i) {
        const RECT r{std::max(pRects[i].x1, viewport.left), std::max(pRects[i].y1, viewport.top),
                     std::min(pRects[i].x2, viewport.right), std::min(pRects[i].y2, viewport.bottom)};
        if (r.left < r.right && r.top < r.bottom)
            backend->Clear(Flags, Color, z, Stencil, r);
    }
    return D3D_OK;
}

// ---- Drawing -------------------------------------------------------------------------------

TextureKind D3D9Device::BoundTexture(unsigned* glName) const
{
    // Only stage 0 is looked at. Any texture that is neither a D3D9Texture nor a D3D9CubeTexture,
    // including null, reads as None with GL name 0.
    IDirect3DBaseTexture9* texture = state.textures[0];
    if (auto* flat = dynamic_cast<D3D9Texture*>(texture)) {
        *glName = flat->GlName();
        return TextureKind::Texture2D;
    }
    if (auto* cube = dynamic_cast<D3D9CubeTexture*>(texture)) {
        *glName = cube->GlName();
        return TextureKind::Cube;
    }
    *glName = 0;
    return TextureKind::None;
}

HRESULT D3D9Device::PrepareDraw(DWORD fvf, UINT stride, VertexLayout* layout)
{
    // Draws are refused while recording, since the state setters then write to the block and not
    // to the device.
    REFUSE_IF(recording, D3DERR_INVALIDCALL, DrawWhileRecording);
    REFUSE_IF(!renderTarget, D3DERR_INVALIDCALL, NoRenderTarget);
    // Only the low 16 bits of stage 0's D3DTSS_TEXCOORDINDEX choose the coordinate set; the full
    // value is only logged.
    REFUSE_IF(!VertexLayoutOf(fvf, state.stageStates[0][D3DTSS_TEXCOORDINDEX] & 0xFFFF, layout), D3DERR_INVALIDCALL,
              VertexFormatUnsupported, fvf, state.stageStates[0][D3DTSS_TEXCOORDINDEX]);
    REFUSE_IF(stride < layout->minimumStride, D3DERR_INVALIDCALL, StrideTooSmall, stride, layout->minimumStride);

    // Rebuild only what the setters since the last draw have touched.
    if (dirty & kDirtyProgram) {
        textureKind = BoundTexture(&textureName);
        keyValid = BuildFixedFunctionKey(state, fvf, textureKind, &key);
    }
    REFUSE_IF(!keyValid, D3DERR_INVALIDCALL, StateOutsideFixedFunction);
    // Like the key, the constants, output state and sampler settings are cached and rebuilt only
    // when their dirty bit is set.
    if (dirty & kDirtyConstants)
        BuildFixedFunctionConstants(state, &constants);
    if (dirty & kDirtyOutput) {
        const DWORD* rs = state.renderStates;
        outputState.depthTest = rs[D3DRS_ZENABLE] != D3DZB_FALSE;
        outputState.depthFunc = rs[D3DRS_ZFUNC];
        outputState.depthWrite = rs[D3DRS_ZWRITEENABLE] != FALSE;
        outputState.cullMode = rs[D3DRS_CULLMODE];
        outputState.fillMode = rs[D3DRS_FILLMODE];
        outputState.blend = rs[D3DRS_ALPHABLENDENABLE] != FALSE;
        outputState.srcBlend = rs[D3DRS_SRCBLEND];
        outputState.destBlend = rs[D3DRS_DESTBLEND];
        outputState.blendOp = rs[D3DRS_BLENDOP];
        // Only the low four bits are kept, one per colour channel.
        outputState.colourWriteMask = rs[D3DRS_COLORWRITEENABLE] & 0xF;
    }
    // Only sampler 0 is read, matching the single texture stage used.
    if (dirty & kDirtySampler) {
        const DWORD* sampler = state.samplerStates[0];
        samplerSettings.addressU = sampler[D3DSAMP_ADDRESSU];
        samplerSettings.addressV = sampler[D3DSAMP_ADDRESSV];
        samplerSettings.addressW = sampler[D3DSAMP_ADDRESSW];
        samplerSettings.magFilter = sampler[D3DSAMP_MAGFILTER];
        samplerSettings.minFilter = sampler[D3DSAMP_MINFILTER];
        samplerSettings.mipFilter = sampler[D3DSAMP_MIPFILTER];
        samplerSettings.borderColour = sampler[D3DSAMP_BORDERCOLOR];
    }
    // Every cache has now been rebuilt, so the next draw rebuilds only what later setters touch.
    dirty = 0;
    // key.texture reflects the texture kind seen when the key was last built, which BoundTexture
    // found to be a D3D9Texture.
    if (key.texture == TextureKind::Texture2D) {
        // As Direct3D 9 does, with a mip filter or without: the largest level
        // sampled is the one D3DSAMP_MAXMIPLEVEL names.
        auto* texture = static_cast<D3D9Texture*>(state.textures[0]);
        const DWORD firstLevel = state.samplerStates[0][D3DSAMP_MAXMIPLEVEL];
        // With mip filter NONE and D3DSAMP_MAXMIPLEVEL 0, no mip levels are prepared and level 0
        // is sampled.
        if (samplerSettings.mipFilter != D3DTEXF_NONE || firstLevel > 0) {
            const HRESULT prepared = texture->PrepareMipLevels();
            if (FAILED(prepared))
                return prepared;
        }
        texture->SampleFromLevel(firstLevel);
    }

    // Flushed in a fixed order; the backend skips what GL already holds.
    OutputState output = outputState;
    // Depth testing is dropped on a copy only, so outputState keeps the render states for when a
    // depth surface is bound again.
    output.depthTest = output.depthTest && depthStencil != nullptr;
    backend->MakeCurrent();
    // A program the backend cannot provide for the key fails the draw as an internal error.
    if (!backend->UseProgram(key))
        return D3DERR_DRIVERINTERNALERROR;
    BindTargets();
    backend->SetViewport(state.viewport);
    backend->SetOutputState(output);
    backend->SetTexture(key.texture, textureName);
    // Sampler settings are sent only when a texture is bound.
    if (key.texture != TextureKind::None)
        backend->SetSampler(samplerSettings);
    backend->SetConstants(constants);
    return D3D_OK;
}

HRESULT D3D9Device::DrawFromMemory(D3DPRIMITIVETYPE type, UINT primitiveCount, const uint8_t* vertices,
                                   UINT vertexBytes, UINT stride, const void* indices, bool index32, DWORD fvf)
{
    // Shared tail of all draw calls: refuses unknown types and null vertices, prepares state, then
    // hands the vertex bytes and optional indices to the backend.
    const UINT count = VertexCountOf(type, primitiveCount);
    REFUSE_IF(count == 0, D3DERR_INVALIDCALL, PrimitiveTypeUnknown, type);
    REFUSE_IF(!vertices, D3DERR_INVALIDCALL, NoVertices);
    // A lost device accepts draws and shows nothing.
    if (!swapChain.Operational())
        return D3D_OK;  // a lost device accepts draws and shows nothing
    VertexLayout layout;
    const HRESULT hr = PrepareDraw(fvf, stride, &layout);
    if (FAILED(hr))
        return hr;
    backend->Draw(type, count, layout, stride, vertices, vertexBytes, indices, index32);
    return D3D_OK;
}

HRESULT D3D9Device::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount)
{
    // The stream source is taken as a D3D9VertexBuffer; the stride and offset come from
    // SetStreamSource.
    const D3D9VertexBuffer* buffer = static_cast<D3D9VertexBuffer*>(state.streamSource);
    const UINT stride = state.streamStride;
    const UINT count = VertexCountOf(PrimitiveType, PrimitiveCount);
    REFUSE_IF(!buffer, D3DERR_INVALIDCALL, NoStreamSource);
    REFUSE_IF(buffer->Locked(), D3DERR_INVALIDCALL, StreamSourceLocked);
    REFUSE_IF(stride == 0, D3DERR_INVALIDCALL, StrideZero);
    REFUSE_IF(count == 0, D3DERR_INVALIDCALL, PrimitiveTypeUnknown, PrimitiveType, PrimitiveCount);
    // 64-bit arithmetic keeps large offsets from wrapping. With offset 0, StartVertex 10, stride
    // 32 and a 2-triangle list: count 6, first 320, bytes 192, so the buffer needs at least 512
    // bytes.
    const uint64_t first = state.streamOffset + static_cast<uint64_t>(StartVertex) * stride;
    const uint64_t bytes = static_cast<uint64_t>(count) * stride;
    REFUSE_IF(first + bytes > buffer->Data().size(), D3DERR_INVALIDCALL, DrawPastBuffer, first, bytes,
              buffer->Data().size());
    // Only the slice the draw reads is passed on, with no indices.
    return DrawFromMemory(PrimitiveType, PrimitiveCount, buffer->Data().data() + first, static_cast<UINT>(bytes),
                          stride, nullptr, false, state.fvf);
}

HRESULT D3D9Device::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                    const void* pVertexStreamZeroData, UINT VertexStreamZeroStride)
{
    // Zero primitives draws nothing and returns before stream 0 is reset.
    if (PrimitiveCount == 0)
        return D3D_OK;
    // The vertex memory is assumed to hold exactly the vertices the primitives consume, laid out
    // back to back.
    const UINT count = VertexCountOf(PrimitiveType, PrimitiveCount);
    const HRESULT hr =
        DrawFromMemory(PrimitiveType, PrimitiveCount, static_cast<const uint8_t*>(pVertexStreamZeroData),
                       count * VertexStreamZeroStride, VertexStreamZeroStride, nullptr, false, state.fvf);
    // Direct3D 9 leaves stream 0 unset after a draw from memory.
    state.streamSource = nullptr;
    // Reset even when the draw failed, and written straight to the device's state without marking
    // anything dirty.
    state.streamOffset = state.streamStride = 0;
    return hr;
}

HRESULT D3D9Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                           UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                           const void* pVertexStreamZeroData, UINT VertexStreamZeroStride)
{
    if (PrimitiveCount == 0)
        return D3D_OK;
    REFUSE_IF(!pIndexData, D3DERR_INVALIDCALL, NoIndices);
    REFUSE_IF(NumVertices == 0, D3DERR_INVALIDCALL, NoVertices);
    REFUSE_IF(IndexDataFormat != D3DFMT_INDEX16 && IndexDataFormat != D3DFMT_INDEX32, D3DERR_INVALIDCALL,
              IndexFormatUnknown, IndexDataFormat);
    const UINT count = VertexCountOf(PrimitiveType, PrimitiveCount);
    // Valid indices lie in [MinVertexIndex, end): MinVertexIndex 4 with NumVertices 3 allows 4, 5
    // and 6.
    const uint64_t end = static_cast<uint64_t>(MinVertexIndex) + NumVertices;
    // An index past the vertices given would make GL read outside them.
    const bool index32 = IndexDataFormat == D3DFMT_INDEX32;
    // Every index the primitives read is checked before anything is drawn; the first bad one
    // refuses the whole call.
    for (UINT i = 0; i < count; ++i) {
        const uint32_t index =
            index32 ? static_cast<const uint32_t*>(pIndexData)[i] : static_cast<const uint16_t*>(pIndexData)[i];
        REFUSE_IF(index < MinVertexIndex || index >= end, D3DERR_INVALIDCALL, IndexOutsideVertices, i, index,
                  MinVertexIndex, end);
    }
    // Indices are absolute into the vertex array, so the bytes passed span from vertex 0 to end,
    // not just from MinVertexIndex.
    const HRESULT hr = DrawFromMemory(PrimitiveType, PrimitiveCount, static_cast<const uint8_t*>(pVertexStreamZeroData),
                                      static_cast<UINT>(end * VertexStreamZeroStride), VertexStreamZeroStride,
                                      pIndexData, index32, state.fvf);
    // As after DrawPrimitiveUP, stream 0 is unset whatever the result.
    state.streamSource = nullptr;
    state.streamOffset = state.streamStride = 0;
    return hr;
}

// ---- Test hooks -------------------------------------------------------------------------------

HRESULT D3D9Device::ReadPixels(IDirect3DSurface9* surface, const RECT& rect, D3DCOLOR* out)
{
    // Reads back a rectangle of a render-target surface of this device. On a 640x480 surface, a
    // rect with right 641 is refused, while right 640 is accepted because the bound is exclusive.
    D3D9Surface* own = SurfaceOf(surface);
    REFUSE_IF(!own, D3DERR_INVALIDCALL, SurfaceNotOfDevice, surface);
    REFUSE_IF(!(own->Desc().Usage & D3DUSAGE_RENDERTARGET), D3DERR_INVALIDCALL, SurfaceNotRenderTarget,
              own->Desc().Usage);
    const D3DSURFACE_DESC& desc = own->Desc();
    REFUSE_IF(rect.left < 0 || rect.top < 0, D3DERR_INVALIDCALL, ReadRectOutside, rect.left, rect.top);
    REFUSE_IF(rect.left >= rect.right || rect.top >= rect.bottom, D3DERR_INVALIDCALL, ReadRectEmpty, rect.left,
              rect.top, rect.right, rect.bottom);
    REFUSE_IF(static_cast<UINT>(rect.right) > desc.Width || static_cast<UINT>(rect.bottom) > desc.Height,
              D3DERR_INVALIDCALL, ReadRectOutside, rect.right, rect.bottom, desc.Width, desc.Height);
    backend->ReadPixels(own->Target(), rect, out);
    return D3D_OK;
}
