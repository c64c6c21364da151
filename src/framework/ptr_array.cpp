/*
 * Keeps items in one malloc'd buffer of itemSize-byte slots. Add grows the buffer, starting at 16
 * slots and doubling, then copies either the pointer value or the pointed-to bytes into the next
 * slot. GetItem reads a slot back, and Contains scans the slots comparing pointers or bytes with
 * memcmp.
 */
#include "framework/ptr_array.h"

#include <cstdlib>
#include <cstring>

PtrArray::PtrArray(Mode storage, UINT requestedItemSize)
    : mode(storage), itemSize(storage == Mode::ByReference ? sizeof(void*) : requestedItemSize)
{}

PtrArray::~PtrArray()
{
    std::free(buffer);
}

HRESULT PtrArray::Add(const void* item)
{
    if (itemSize == 0)
        return E_FAIL;
    if (buffer == nullptr || count == capacity) {
        UINT newCapacity = buffer == nullptr ? 16 : capacity * 2;
        // Doubling can wrap past the UINT range at very large capacities; a smaller result is
        // reported as out of memory before anything changes.
        if (newCapacity < capacity)
            return E_OUTOFMEMORY;
        auto* grown = static_cast<BYTE*>(std::malloc(static_cast<size_t>(newCapacity) * itemSize));
        if (grown == nullptr)
            return E_OUTOFMEMORY;
        if (buffer != nullptr)
            std::memcpy(grown, buffer, static_cast<size_t>(count) * itemSize);
        std::free(buffer);
        buffer = grown;
        capacity = newCapacity;
    }
    BYTE* slot = buffer + static_cast<size_t>(count) * itemSize;
    // By reference, the bytes of the pointer variable itself go into the slot, so GetItem hands
    // back the original pointer.
    if (mode == Mode::ByReference)
        std::memcpy(slot, &item, sizeof(void*));
    else
        std::memcpy(slot, item, itemSize);
    ++count;
    return S_OK;
}

void* PtrArray::GetItem(UINT index) const
{
    BYTE* slot = buffer + static_cast<size_t>(index) * itemSize;
    if (mode == Mode::ByValue)
        return slot;
    void* stored;
    std::memcpy(&stored, slot, sizeof(void*));
    return stored;
}

bool PtrArray::Contains(const void* item) const
{
    for (UINT i = 0; i < count; ++i) {
        if (mode == Mode::ByReference ? GetItem(i) == item : std::memcmp(GetItem(i), item, itemSize) == 0)
            return true;
    }
    return false;
}
