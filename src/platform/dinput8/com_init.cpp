// COM initialisation is only counted: nothing in this stand-in needs an
// apartment, but callers pair the calls and read the first result.
#include "platform/dinput8/objbase.h"
#include "platform/win32/debug_log.h"

namespace {
thread_local int comInitCount = 0;
}

HRESULT CoInitialize(LPVOID reserved)
{
    REFUSE_IF(reserved != nullptr, E_INVALIDARG, ComReservedNotNull, reserved);
    return comInitCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (comInitCount > 0)
        --comInitCount;
}
