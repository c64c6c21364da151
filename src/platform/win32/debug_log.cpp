#include "platform/win32/debug_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

bool DebugLogEnabled()
{
    // Read at each line, which only failures write, so a test can switch it.
    const char* value = std::getenv("QUIB_DEBUG");
    // Unset, empty and "0" all mean off; any other value, such as "1" or "no", means on.
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

namespace {

// The whole line, however long the paths in it.
std::string Formatted(const char* format, std::va_list args)
{
    std::va_list copy;
    va_copy(copy, args);
    // The first vsnprintf only measures, on a copy, because a va_list can be consumed once. The
    // second pass writes size + 1 bytes, the last being the terminator in the string's own slot. A
    // negative length gives an empty line.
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
    // Guarded by `written` and keyed by the whole formatted text; it grows by one entry per
    // distinct line.
    static std::set<std::string> lines;
    std::va_list args;
    va_start(args, format);
    const std::string text = Formatted(format, args);
    va_end(args);
    std::lock_guard<std::mutex> hold(written);
    if (lines.insert(text).second)
        Write(text);
}

namespace {

// Per thread, so a test reads only the refusals its own calls caused.
thread_local const char* lastRefusal = "";

// The names as written, split at the commas between arguments.
std::vector<std::string_view> SplitNames(std::string_view names)
{
    std::vector<std::string_view> split;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i <= names.size(); ++i) {
        // A comma past the end closes the last name. Commas inside brackets do not split, so "a,
        // f(b, c)" gives "a" and "f(b, c)".
        const char c = i < names.size() ? names[i] : ',';
        if (c == '(' || c == '[' || c == '{')
            ++depth;
        else if (c == ')' || c == ']' || c == '}')
            --depth;
        else if (c == ',' && depth == 0) {
            std::string_view name = names.substr(start, i - start);
            while (!name.empty() && name.front() == ' ')
                name.remove_prefix(1);
            split.push_back(name);
            start = i + 1;
        }
    }
    return split;
}

}  // namespace

// With no values the list is empty, and Refuse then logs without the bracketed part.
std::string RefusalValues(const char*)
{
    return {};
}

std::string JoinRefusalValues(const char* names, const std::string* values, size_t count)
{
    const std::vector<std::string_view> split = SplitNames(names);
    std::string joined;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            joined += ", ";
        // A value without a matching name is shown as "? = value".
        joined += i < split.size() ? split[i] : std::string_view("?");
        joined += " = ";
        joined += values[i];
    }
    return joined;
}

HRESULT Refuse(const Refusal& refusal, const std::string& values)
{
    lastRefusal = refusal.id;
    if (values.empty())
        LogLine(refusal.level, "%s refused (0x%08X, %s): %s", refusal.call, static_cast<unsigned>(refusal.code),
                refusal.id, refusal.condition);
    else
        LogLine(refusal.level, "%s refused (0x%08X, %s): %s [%s]", refusal.call, static_cast<unsigned>(refusal.code),
                refusal.id, refusal.condition, values.c_str());
    return refusal.code;
}

std::string_view LastRefusal()
{
    return lastRefusal;
}
