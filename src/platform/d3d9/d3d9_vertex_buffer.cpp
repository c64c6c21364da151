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
    if (!ppbData || OffsetToLock > data.size() || SizeToLock > data.size() - OffsetToLock)
        return Refuse(D3DERR_INVALIDCALL, __func__,
                      "!ppbData || OffsetToLock > data.size() || SizeToLock > data.size() - OffsetToLock");
    // Nested locks are allowed in Direct3D 9; the data only goes to GL at the next draw.
    *ppbData = data.data() + OffsetToLock;
    locked = true;
    return D3D_OK;
}

HRESULT D3D9VertexBuffer::Unlock()
{
    if (!locked)
        return Refuse(D3DERR_INVALIDCALL, __func__, "!locked");
    locked = false;
    return D3D_OK;
}
