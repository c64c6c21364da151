#include "platform/d3dx9/d3dx9_buffer.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

class D3DXBuffer final : public ID3DXBuffer {
public:
    D3DXBuffer(const void* data, DWORD size) : bytes_(size)
    {
        if (size > 0) {
            std::memcpy(bytes_.data(), data, size);
        }
    }

    ULONG AddRef() override { return ++references_; }
    ULONG Release() override
    {
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    void* GetBufferPointer() override { return bytes_.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(bytes_.size()); }

private:
    ~D3DXBuffer() override = default;

    ULONG references_ = 1;
    std::vector<unsigned char> bytes_;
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
