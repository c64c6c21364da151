// An allocation that fails inside a stand-in's call comes back as the failure
// code the emulated API reports for it (E_OUTOFMEMORY, D3DERR_OUTOFVIDEOMEMORY),
// never as an exception the program's own code does not expect.
#pragma once

#include <new>

#include "platform/win32/win_types.h"

template <typename Call>
HRESULT OutOfMemoryAs(HRESULT code, Call&& call) noexcept
{
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return code;
    }
}
