// IDirect3DVertexBuffer9: vertices kept in memory and streamed to GL at the
// draw that reads them, so a discard lock never waits for the GPU.
#pragma once

#include <vector>

#include "platform/d3d9/d3d9_device_child.h"

class D3D9VertexBuffer final : public ComObject<IDirect3DVertexBuffer9>, public DeviceChild {
public:
    D3D9VertexBuffer(D3D9Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    ~D3D9VertexBuffer() override;

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override;
    HRESULT Unlock() override;

    const std::vector<uint8_t>& Data() const { return data; }
    bool Locked() const { return locked; }

private:
    std::vector<uint8_t> data;
    bool locked = false;
};
