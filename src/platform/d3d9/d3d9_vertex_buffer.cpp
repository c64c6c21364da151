/*
 * Keeps a vertex buffer's bytes in a vector that is sized and zero-filled at creation. Lock
 * returns a pointer into the vector and sets a flag, and Unlock only clears that flag. The usage,
 * FVF and lock flags are ignored.
 */
#include "platform/d3d9/d3d9_vertex_buffer.h"

#include "platform/d3d9/d3d9_device.h"
#include "platform/win32/debug_log.h"

D3D9VertexBuffer::D3D9VertexBuffer(D3D9Device* device, UINT length, DWORD, DWORD, D3DPOOL pool)
    : DeviceChild(device, pool == D3DPOOL_DEFAULT), data(length, 0)
{}

D3D9VertexBuffer::~D3D9VertexBuffer()
{
    Device()->Forget(this);
}

HRESULT D3D9VertexBuffer::Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD)
{
    REFUSE_IF(!ppbData, D3DERR_INVALIDCALL, NoLockOut);
    REFUSE_IF(OffsetToLock > data.size(), D3DERR_INVALIDCALL, LockPastBuffer, OffsetToLock, data.size());
    // The size is compared with data.size() - offset, which cannot wrap because of the check
    // above. In a 16-byte buffer, offset 8 with size 8 passes and size 9 is refused.
    REFUSE_IF(SizeToLock > data.size() - OffsetToLock, D3DERR_INVALIDCALL, LockPastBuffer, OffsetToLock, SizeToLock,
              data.size());
    // Nested locks are allowed in Direct3D 9; the data only goes to GL at the next draw.
    *ppbData = data.data() + OffsetToLock;
    locked = true;
    return D3D_OK;
}

HRESULT D3D9VertexBuffer::Unlock()
{
    REFUSE_IF(!locked, D3DERR_INVALIDCALL, NotLocked);
    locked = false;
    return D3D_OK;
}
