// The reference count of every object handed out in the COM style (Direct3D 9,
// D3DX, DirectInput, and the tests' doubles of them), in the shape of DXVK's
// ComObject: Interface is the abstract interface the object implements.
//
// The creator holds the first reference. AddRef and Release return the count
// after the change, and the Release that takes it to zero deletes the object.
// A Release after that is the caller's error, as in COM: the object is gone,
// so there is nothing left to refuse it.
#pragma once

#include "platform/win32/win_types.h"

template <typename Interface>
class ComObject : public Interface {
public:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;
    // Public, so that a test may keep a double on its stack while it holds the
    // first reference itself.
    ~ComObject() override = default;

    ULONG AddRef() override { return ++refCount; }
    ULONG Release() override
    {
        const ULONG left = --refCount;
        if (left == 0)
            delete this;
        return left;
    }

    // The references held now, for tests that check what a caller kept.
    ULONG RefCount() const { return refCount; }

private:
    ULONG refCount = 1;
};

// Releases *object if it is held and forgets it.
template <typename T>
void ReleaseAndClear(T** object)
{
    if (*object != nullptr) {
        (*object)->Release();
        *object = nullptr;
    }
}
