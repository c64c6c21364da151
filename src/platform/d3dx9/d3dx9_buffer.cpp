/*
 * Copies the caller's bytes into a reference-counted ID3DXBuffer that owns them in a vector;
 * CreateD3DXBuffer returns null instead of throwing when allocation fails.
 */
#include "platform/d3dx9/d3dx9_buffer.h"

#include <cstring>
#include <new>
#include <vector>

#include "platform/win32/com_object.h"

namespace {

class D3DXBuffer final : public ComObject<ID3DXBuffer> {
public:
    D3DXBuffer(const void* data, DWORD size) : bytes(size)
    {
        // An empty buffer skips the copy, so `data` may be null when `size` is 0.
        if (size > 0) {
            std::memcpy(bytes.data(), data, size);
        }
    }

    void* GetBufferPointer() override { return bytes.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(bytes.size()); }

private:
    ~D3DXBuffer() override = default;

    std::vector<unsigned char> bytes;
};

}  // namespace

ID3DXBuffer* CreateD3DXBuffer(const void* data, DWORD size)
{
    try {
        return new D3DXBuffer(data, size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
