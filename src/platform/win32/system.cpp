/*
 * Provides the Windows API's module, clock and sleep calls on POSIX. It offers one fixed module
 * handle, the executable path read from /proc, and timers counted from the monotonic clock in
 * nanoseconds.
 */
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "platform/win32/win_system.h"

namespace {

// The program's one module; any non-null value serves as its handle.
struct ModuleObject {
    int unused;
} programModule;

long long MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

}  // namespace

HMODULE GetModuleHandleA(LPCSTR moduleName)
{
    // Only a null name, meaning the program itself, gets a handle, and any named module gives
    // null.
    return moduleName == nullptr ? reinterpret_cast<HMODULE>(&programModule) : nullptr;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size)
{
    if (fileName == nullptr || size == 0 || (module != nullptr && module != GetModuleHandleA(nullptr)))
        return 0;
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return 0;
    // A path that does not fit is cut and returns size: with size 8, seven characters and the
    // terminator are written and 8 is returned.
    if (static_cast<DWORD>(length) >= size) {
        std::memcpy(fileName, path, size - 1);
        fileName[size - 1] = '\0';
        return size;
    }
    std::memcpy(fileName, path, length);
    fileName[length] = '\0';
    return static_cast<DWORD>(length);
}

void InitCommonControls() {}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (frequency == nullptr)
        return FALSE;
    // The counter counts nanoseconds, so it ticks 10^9 times per second.
    frequency->QuadPart = 1000000000LL;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter)
{
    if (counter == nullptr)
        return FALSE;
    counter->QuadPart = MonotonicNanoseconds();
    return TRUE;
}

DWORD timeGetTime()
{
    // The millisecond count is cut to 32 bits, so it wraps after about 49.7 days.
    return static_cast<DWORD>(MonotonicNanoseconds() / 1000000LL);
}

void Sleep(DWORD milliseconds)
{
    timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // nanosleep writes the time left back into wait, so an interrupted sleep resumes only for the
    // remainder.
    while (nanosleep(&wait, &wait) != 0) {
    }
}
