#include "platform/d3d9/d3d9_vertex_buffer.h"

#include "platform/d3d9/d3d9_device.h"
#include "platform/win32/debug_log.h"

D3D9VertexBuffer::D3D9VertexBuffer(D3D9Device* device, UINT length, DWORD, DWORD, D3DPOOL pool)
    : DeviceChild(device, pool == D3DPOOL_DEFAULT), data_(length, 0)
{}

D3D9VertexBuffer::~D3D9VertexBuffer()
{
    Device()->Forget(this);
}

HRESULT D3D9VertexBuffer::Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD)
{
    if (!ppbData || OffsetToLock > data_.size() || SizeToLock > data_.size() - OffsetToLock)
        return Refuse(D3DERR_INVALIDCALL, __func__,
                      "!ppbData || OffsetToLock > data_.size() || SizeToLock > data_.size() - OffsetToLock");
    // Nested locks are allowed in Direct3D 9; the data only goes to GL at the next draw.
    *ppbData = data_.data() + OffsetToLock;
    locked_ = true;
    return D3D_OK;
}

HRESULT D3D9VertexBuffer::Unlock()
{
    if (!locked_)
        return Refuse(D3DERR_INVALIDCALL, __func__, "!locked_");
    locked_ = false;
    return D3D_OK;
}
