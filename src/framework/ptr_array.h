// A growable array of pointers (not owned) or of fixed-size items copied by
// value. The enumeration lists are built from it.
#pragma once

#include "platform/win32/win_types.h"

#include <cstdint>

class PtrArray {
public:
    enum class Mode { ByReference, ByValue };

    // By reference stores pointers; by value stores copies of requestedItemSize bytes.
    explicit PtrArray(Mode storage, UINT requestedItemSize = sizeof(void*));
    ~PtrArray();
    PtrArray(const PtrArray&) = delete;
    PtrArray& operator=(const PtrArray&) = delete;

    // By reference: item is the pointer to keep. By value: item points at
    // the bytes to copy. E_OUTOFMEMORY leaves the array unchanged.
    HRESULT Add(const void* item);
    // No range check: callers stay below Count().
    void* GetItem(UINT index) const;
    bool Contains(const void* item) const;
    UINT Count() const { return count; }
    UINT Capacity() const { return capacity; }

private:
    Mode mode;
    BYTE* buffer = nullptr;
    UINT itemSize;
    UINT count = 0;
    UINT capacity = 0;
};
