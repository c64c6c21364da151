#include "platform/win32/debug_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

bool DebugLogEnabled()
{
    // Read at each line, which only failures write, so a test can switch it.
    const char* value = std::getenv("QUIB_DEBUG");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

namespace {

// The whole line, however long the paths in it.
std::string Formatted(const char* format, std::va_list args)
{
    std::va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

void Write(const std::string& text)
{
    // One write per line, so that lines of several threads do not interleave.
    std::fprintf(stderr, "quib: %s\n", text.c_str());
}

}  // namespace

void LogLine(LogLevel level, const char* format, ...)
{
    if (level == LogLevel::Debug && !DebugLogEnabled())
        return;
    std::va_list args;
    va_start(args, format);
    const std::string text = Formatted(format, args);
    va_end(args);
    Write(text);
}

void LogLineOnce(const char* format, ...)
{
    static std::mutex written;
    static std::set<std::string> lines;
    std::va_list args;
    va_start(args, format);
    const std::string text = Formatted(format, args);
    va_end(args);
    std::lock_guard<std::mutex> hold(written);
    if (lines.insert(text).second)
        Write(text);
}

HRESULT Refuse(HRESULT code, const char* call, const char* reason, LogLevel level)
{
    LogLine(level, "%s refused (0x%08X): %s", call, static_cast<unsigned>(code), reason);
    return code;
}
