// The stand-ins' one logging path: a line on stderr, "quib: " first.
//
// Detail (why a call was refused) is written only while QUIB_DEBUG is set to
// anything but "" or "0"; faults the program could not explain otherwise (a
// shader that does not build, a refused Reset) are always written.
#pragma once

#include "platform/win32/win_types.h"

enum class LogLevel { Debug, Always };

bool DebugLogEnabled();

void LogLine(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// An Always line that is written only the first time: a fault met again on a
// second attempt (the fallback device reading the same pictures) is told once.
void LogLineOnce(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Returns `code` after logging which call refused and why: `reason` names the
// argument or state and what was expected of it.
HRESULT Refuse(HRESULT code, const char* call, const char* reason, LogLevel level = LogLevel::Debug);
