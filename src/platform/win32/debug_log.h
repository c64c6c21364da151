// The stand-ins' one logging path: a line on stderr, "quib: " first.
//
// Detail (why a call was refused) is written only while QUIB_DEBUG is set to
// anything but "" or "0"; faults the program could not explain otherwise (a
// shader that does not build, a refused Reset) are always written.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/win32/win_types.h"

enum class LogLevel { Debug, Always };

bool DebugLogEnabled();

void LogLine(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// An Always line that is written only the first time: a fault met again on a
// second attempt (the fallback device reading the same pictures) is told once.
void LogLineOnce(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Refusals ----------------------------------------------------------------------------
//
// REFUSE_IF(condition, code, Id, values...) returns `code` from the calling
// function when `condition` holds, after logging the call, the stable name
// Id, the condition as written and each value named after it:
//   quib: CreateTexture refused (0x8876086C, MoreLevelsThanChain): Levels > fullChain [Levels = 12, fullChain = 9]
// The message is the check itself, so the two cannot drift apart. Each
// refusal checks one thing, so that its name says which. Tests read the name
// of the thread's last refusal with LastRefusal().
#define REFUSE_IF(condition, code, id, ...) \
    REFUSE_WHEN_(LogLevel::Debug, condition, #condition, code, #id, #__VA_ARGS__ __VA_OPT__(, ) __VA_ARGS__)

// The same, logged at `level` (a refused Reset is always written).
#define REFUSE_IF_AT(level, condition, code, id, ...) \
    REFUSE_WHEN_(level, condition, #condition, code, #id, #__VA_ARGS__ __VA_OPT__(, ) __VA_ARGS__)

// The refusal itself, for the few that follow no single check (a failed
// platform call, the end of a search): `reason` stands for the condition.
#define REFUSAL(level, code, id, reason, ...) \
    Refuse(Refusal{(code), #id, __func__, (reason), (level)}, RefusalValues(#__VA_ARGS__ __VA_OPT__(, ) __VA_ARGS__))

// REFUSE_IF and REFUSE_IF_AT stringify their own arguments, so that a macro in a
// condition (a flag, FAILED) is logged as written, not as it expands.
#define REFUSE_WHEN_(level, condition, conditionText, code, idText, names, ...)      \
    do {                                                                             \
        if (condition)                                                               \
            return Refuse(Refusal{(code), idText, __func__, conditionText, (level)}, \
                          RefusalValues(names __VA_OPT__(, ) __VA_ARGS__));          \
    } while (false)

struct Refusal {
    HRESULT code;
    const char* id;         // stable name tests assert
    const char* call;       // the refusing function
    const char* condition;  // the check, as written
    LogLevel level;
};

// Returns `refusal.code` after logging it and recording its id as the last refusal.
HRESULT Refuse(const Refusal& refusal, const std::string& values);

// The id of this thread's last refusal, "" before the first.
std::string_view LastRefusal();

// One value as a refusal line shows it.
template <typename T>
std::string RefusalValue(const T& value)
{
    char text[64];
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_enum_v<T>) {
        return RefusalValue(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    } else if constexpr (std::is_integral_v<T>) {
        // Flags and codes read best in hexadecimal, counts and sizes in decimal.
        const auto wide = static_cast<unsigned long long>(value);
        std::snprintf(text, sizeof text, wide < 0x100 ? "%llu" : "%llu (0x%llX)", wide, wide);
    } else if constexpr (std::is_floating_point_v<T>) {
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    } else if constexpr (std::is_convertible_v<T, const char*>) {
        const char* string = value;
        if (!string)
            return "null";
        // Appended, not joined with +: GCC 12 at -O3 warns falsely (restrict) of "\"" + std::string.
        std::string quoted = "\"";
        quoted += string;
        quoted += '"';
        return quoted;
    } else {
        static_assert(std::is_pointer_v<T>, "a refusal prints numbers, text and pointers");
        if (value == nullptr)
            return "null";
        std::snprintf(text, sizeof text, "%p", static_cast<const void*>(value));
    }
    return text;
}

// "a = 1, b = 2" from the names as written ("a, b") and the values.
std::string RefusalValues(const char* names);
std::string JoinRefusalValues(const char* names, const std::string* values, size_t count);

template <typename... Values>
std::string RefusalValues(const char* names, const Values&... values)
{
    const std::string shown[] = {RefusalValue(values)...};
    return JoinRefusalValues(names, shown, sizeof...(values));
}
