#include "platform/win32/debug_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool DebugLogEnabled()
{
    // Read at each line, which only failures write, so a test can switch it.
    const char* value = std::getenv("QUIB_DEBUG");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

void LogLine(LogLevel level, const char* format, ...)
{
    if (level == LogLevel::Debug && !DebugLogEnabled())
        return;
    // One write per line, so that lines of several threads do not interleave.
    char line[1024];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    std::fprintf(stderr, "quib: %s\n", line);
}

HRESULT Refuse(HRESULT code, const char* call, const char* reason, LogLevel level)
{
    LogLine(level, "%s refused (0x%08X): %s", call, static_cast<unsigned>(code), reason);
    return code;
}
