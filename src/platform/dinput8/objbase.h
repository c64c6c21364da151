// COM basics the input layer needs: GUIDs and per-thread initialisation.
//
// Implements: GUID/IID records and comparison, CoInitialize, CoUninitialize
// (a per-thread count: the first call answers S_OK, nested ones S_FALSE).
// Does not implement: class factories, CoCreateInstance, apartments or
// marshalling; no object here depends on COM being initialised.
#pragma once

#include "platform/win32/win_types.h"

#include <cstring>

// Other stand-ins may declare the same record; the guard keeps one definition.
#ifndef GUID_DEFINED
#define GUID_DEFINED
struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
#endif

typedef GUID IID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;

inline bool IsEqualGUID(REFGUID a, REFGUID b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
