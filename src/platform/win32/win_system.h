// Process, module and time calls.
//
// Implements: GetModuleHandleA (the program's one module), GetModuleFileNameA
// (the executable's path from /proc/self/exe, '/' separators),
// InitCommonControls (nothing to set up), QueryPerformanceFrequency (1e9) and
// QueryPerformanceCounter (CLOCK_MONOTONIC in nanoseconds), timeGetTime
// (monotonic milliseconds, wrapping at 2^32), Sleep, GetLastError.
// Does not implement: other modules (a non-null module name gives null).
#pragma once

#include "platform/win32/win_types.h"

HMODULE GetModuleHandleA(LPCSTR moduleName);
// Characters copied without the terminator; the size when it was cut short
// (then the text is cut and terminated); 0 on failure.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
void InitCommonControls();

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
DWORD timeGetTime();
void Sleep(DWORD milliseconds);

// Errors set by this layer's calls (ERROR_* values).
DWORD GetLastError();
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;

inline HMODULE GetModuleHandle(LPCSTR name)
{
    return GetModuleHandleA(name);
}
inline DWORD GetModuleFileName(HMODULE module, LPSTR fileName, DWORD size)
{
    return GetModuleFileNameA(module, fileName, size);
}
