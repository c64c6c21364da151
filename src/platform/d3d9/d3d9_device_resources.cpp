/*
 * Validates and creates the device's textures, cube textures, vertex buffers and depth-stencil
 * surfaces, and unhooks objects that go away from the state that still names them. Each creator
 * checks and nulls its out pointer, refuses shared handles, checks size, usage, format and pool,
 * and then allocates inside OutOfMemoryAs with the out-of-memory code to report. The texture and
 * cube creators also release the new object and refuse when it has no GL name. The Forget
 * overloads clear stale pointers, walking stateBlocks for textures and vertex buffers; Untrack
 * removes a block from that set.
 */
#include "platform/d3d9/d3d9_device.h"

#include "platform/d3d9/d3d9_cube_texture.h"
#include "platform/d3d9/d3d9_formats.h"
#include "platform/d3d9/d3d9_object.h"
#include "platform/d3d9/d3d9_state_block.h"
#include "platform/d3d9/d3d9_texture.h"
#include "platform/d3d9/d3d9_vertex_buffer.h"
#include "platform/win32/debug_log.h"
#include "platform/win32/out_of_memory.h"

namespace {

// Both sides of a texture or surface present and within what the driver takes.
HRESULT SizeFits(UINT Width, UINT Height, UINT maxSize)
{
    // Zero sides are checked before the limit, so a 0 x 99999 request is reported as zero-sized;
    // the first refusal is returned as is.
    REFUSE_IF(Width == 0, D3DERR_INVALIDCALL, TextureSizeZero, Width, Height);
    REFUSE_IF(Height == 0, D3DERR_INVALIDCALL, TextureSizeZero, Width, Height);
    REFUSE_IF(Width > maxSize, D3DERR_INVALIDCALL, TextureTooLarge, Width, maxSize);
    REFUSE_IF(Height > maxSize, D3DERR_INVALIDCALL, TextureTooLarge, Height, maxSize);
    return D3D_OK;
}

}  // namespace

HRESULT D3D9Device::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                  IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle)
{
    // The out pointer is nulled right after its check, so every later refusal leaves the caller
    // holding nullptr.
    REFUSE_IF(!ppTexture, D3DERR_INVALIDCALL, NoTextureOut);
    *ppTexture = nullptr;
    REFUSE_IF(pSharedHandle, D3DERR_INVALIDCALL, SharedHandleNotEmulated);
    if (const HRESULT refused = SizeFits(Width, Height, d3d->MaxTextureSize()); FAILED(refused))
        return refused;
    // Only render-target and dynamic usage are taken; any other bit, such as depth-stencil usage,
    // is refused.
    REFUSE_IF(Usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC), D3DERR_INVALIDCALL, TextureUsageUnsupported, Usage);
    const bool isRenderTarget = (Usage & D3DUSAGE_RENDERTARGET) != 0;
    // A render-target texture needs a renderable format, so A4R4G4B4 is accepted only without
    // D3DUSAGE_RENDERTARGET.
    REFUSE_IF(isRenderTarget && !IsRenderTargetFormat(Format), D3DERR_INVALIDCALL, TargetFormatUnsupported, Format);
    REFUSE_IF(!isRenderTarget && !IsTextureFormat(Format), D3DERR_INVALIDCALL, TextureFormatUnsupported, Format);
    REFUSE_IF(Pool != D3DPOOL_DEFAULT && Pool != D3DPOOL_MANAGED, D3DERR_INVALIDCALL, PoolUnsupported, Pool);
    // A managed texture must have zero usage, so render-target and dynamic textures can only live
    // in the default pool.
    REFUSE_IF(Pool == D3DPOOL_MANAGED && Usage != 0, D3DERR_INVALIDCALL, ManagedWithUsage, Usage);
    // Levels 0 asks for the full chain: 256 x 64 gives 9 levels, and asking for 10 is refused.
    const UINT fullChain = FullMipChainLength(Width, Height);
    REFUSE_IF(Levels > fullChain, D3DERR_INVALIDCALL, MoreLevelsThanChain, Levels, fullChain);
    // Managed textures keep their copy in system memory; the rest live in video memory.
    const HRESULT outOfMemory = Pool == D3DPOOL_MANAGED ? E_OUTOFMEMORY : D3DERR_OUTOFVIDEOMEMORY;
    return OutOfMemoryAs(outOfMemory, [&] {
        auto* texture = new D3D9Texture(this, Width, Height, Levels == 0 ? fullChain : Levels, Usage, Format, Pool);
        // A zero GL name is treated as the driver running out of memory; the object is released,
        // not returned, and the refusal is video-memory whatever the pool.
        if (texture->GlName() == 0) {
            texture->Release();
            return REFUSAL(LogLevel::Debug, D3DERR_OUTOFVIDEOMEMORY, DriverOutOfMemory, "texture->GlName() == 0", Width,
                           Height);
        }
        *ppTexture = texture;
        return D3D_OK;
    });
}

HRESULT D3D9Device::CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle)
{
    REFUSE_IF(!ppCubeTexture, D3DERR_INVALIDCALL, NoTextureOut);
    *ppCubeTexture = nullptr;
    REFUSE_IF(pSharedHandle, D3DERR_INVALIDCALL, SharedHandleNotEmulated);
    REFUSE_IF(EdgeLength == 0, D3DERR_INVALIDCALL, TextureSizeZero, EdgeLength);
    REFUSE_IF(EdgeLength > d3d->MaxTextureSize(), D3DERR_INVALIDCALL, TextureTooLarge, EdgeLength,
              d3d->MaxTextureSize());
    // Cube textures take only render-target usage; D3DUSAGE_DYNAMIC is refused here though
    // CreateTexture accepts it.
    REFUSE_IF(Usage & ~D3DUSAGE_RENDERTARGET, D3DERR_INVALIDCALL, TextureUsageUnsupported, Usage);
    REFUSE_IF(Pool != D3DPOOL_DEFAULT && Pool != D3DPOOL_MANAGED, D3DERR_INVALIDCALL, PoolUnsupported, Pool);
    const bool isRenderTarget = (Usage & D3DUSAGE_RENDERTARGET) != 0;
    // A render-target cube must sit in the default pool; a cube without that usage may be managed.
    REFUSE_IF(isRenderTarget && Pool != D3DPOOL_DEFAULT, D3DERR_INVALIDCALL, TargetNotInDefaultPool, Pool);
    REFUSE_IF(isRenderTarget && !IsRenderTargetFormat(Format), D3DERR_INVALIDCALL, TargetFormatUnsupported, Format);
    REFUSE_IF(!isRenderTarget && !IsTextureFormat(Format), D3DERR_INVALIDCALL, TextureFormatUnsupported, Format);
    const UINT fullChain = FullMipChainLength(EdgeLength, EdgeLength);
    REFUSE_IF(Levels > fullChain, D3DERR_INVALIDCALL, MoreLevelsThanChain, Levels, fullChain);
    // Unlike CreateTexture, an allocation failure reports E_OUTOFMEMORY for either pool.
    return OutOfMemoryAs(E_OUTOFMEMORY, [&] {
        auto* cube = new D3D9CubeTexture(this, EdgeLength, Levels == 0 ? fullChain : Levels, Usage, Format, Pool);
        if (cube->GlName() == 0) {
            cube->Release();
            return REFUSAL(LogLevel::Debug, D3DERR_OUTOFVIDEOMEMORY, DriverOutOfMemory, "cube->GlName() == 0",
                           EdgeLength);
        }
        *ppCubeTexture = cube;
        return D3D_OK;
    });
}

// Vertex buffers also accept the system-memory pool; FVF is passed through as given, and Length
// only has to be non-zero.
HRESULT D3D9Device::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                       IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle)
{
    REFUSE_IF(!ppVertexBuffer, D3DERR_INVALIDCALL, NoBufferOut);
    *ppVertexBuffer = nullptr;
    REFUSE_IF(pSharedHandle, D3DERR_INVALIDCALL, SharedHandleNotEmulated);
    REFUSE_IF(Length == 0, D3DERR_INVALIDCALL, BufferLengthZero);
    REFUSE_IF(Usage & ~(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY), D3DERR_INVALIDCALL, BufferUsageUnsupported, Usage);
    REFUSE_IF(Pool != D3DPOOL_DEFAULT && Pool != D3DPOOL_MANAGED && Pool != D3DPOOL_SYSTEMMEM, D3DERR_INVALIDCALL,
              PoolUnsupported, Pool);
    return OutOfMemoryAs(E_OUTOFMEMORY, [&] {
        *ppVertexBuffer = new D3D9VertexBuffer(this, Length, Usage, FVF, Pool);
        return D3D_OK;
    });
}

// The two unnamed arguments play no part; only an unsampled surface in a depth format within the
// texture size limit is created.
HRESULT D3D9Device::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                              D3DMULTISAMPLE_TYPE MultiSample, DWORD, BOOL,
                                              IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle)
{
    REFUSE_IF(!ppSurface, D3DERR_INVALIDCALL, NoSurfaceOut);
    *ppSurface = nullptr;
    REFUSE_IF(pSharedHandle, D3DERR_INVALIDCALL, SharedHandleNotEmulated);
    if (const HRESULT refused = SizeFits(Width, Height, d3d->MaxTextureSize()); FAILED(refused))
        return refused;
    REFUSE_IF(!IsDepthStencilFormat(Format), D3DERR_INVALIDCALL, DepthFormatUnsupported, Format);
    REFUSE_IF(MultiSample != D3DMULTISAMPLE_NONE, D3DERR_INVALIDCALL, Multisampled, MultiSample);
    return OutOfMemoryAs(E_OUTOFMEMORY, [&] {
        *ppSurface = new D3D9DepthSurface(this, Width, Height, Format);
        return D3D_OK;
    });
}

// Maps an interface pointer to this device's D3D9Surface: a depth surface yields its inner
// surface, any other object is cast directly, and the result is nullptr for a foreign object or
// one whose Device() is another device.
D3D9Surface* D3D9Device::SurfaceOf(IDirect3DSurface9* surface) const
{
    D3D9Surface* own = nullptr;
    if (auto* depth = dynamic_cast<D3D9DepthSurface*>(surface))
        own = depth->Surface();
    else
        own = dynamic_cast<D3D9Surface*>(surface);
    return own && own->Device() == this ? own : nullptr;
}

void D3D9Device::Forget(IDirect3DBaseTexture9* texture)
{
    // Bindings are plain pointers, so every slot still holding the texture is set to nullptr, in
    // the live mirror and in each tracked state block.
    auto clear = [texture](DeviceState& mirror) {
        for (IDirect3DBaseTexture9*& bound : mirror.textures)
            if (bound == texture)
                bound = nullptr;
    };
    // The program is marked dirty whether or not the texture was bound anywhere.
    dirty |= kDirtyProgram;
    clear(state);
    for (D3D9StateBlock* block : stateBlocks)
        clear(block->State());
}

void D3D9Device::Forget(D3D9VertexBuffer* buffer)
{
    auto clear = [buffer](DeviceState& mirror) {
        if (mirror.streamSource == buffer)
            mirror.streamSource = nullptr;
    };
    // Unlike the texture overload, no dirty group is raised when the buffer is unbound.
    clear(state);
    for (D3D9StateBlock* block : stateBlocks)
        clear(block->State());
}

void D3D9Device::Forget(D3D9Surface* surface)
{
    // Only the current render target and depth-stencil pointers are cleared; state blocks are not
    // walked.
    if (renderTarget == surface)
        renderTarget = nullptr;
    if (depthStencil == surface)
        depthStencil = nullptr;
}

void D3D9Device::Untrack(D3D9StateBlock* block)
{
    // Removing the block from stateBlocks keeps the Forget overloads from walking it afterwards.
    stateBlocks.erase(block);
}
