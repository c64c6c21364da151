// A refusal of SDL's, logged with SDL's own reason under QUIB_DEBUG. Apart
// from debug_log.h, whose LogLevel::Always clashes with an Xlib macro.
#pragma once

void LogSdlRefusal(const char* what);
