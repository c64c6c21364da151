// COM initialisation is only counted: nothing in this stand-in needs an
// apartment, but callers pair the calls and read the first result.
#include "platform/dinput8/objbase.h"

namespace {
thread_local int comInitCount = 0;
}

HRESULT CoInitialize(LPVOID reserved)
{
    if (reserved != nullptr)
        return E_INVALIDARG;
    return comInitCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (comInitCount > 0)
        --comInitCount;
}
