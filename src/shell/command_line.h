// The command line the host starts the screensaver with, and the mode it
// selects. The values are process-wide: main stores the text before anything
// else runs, the parser fills in the mode and the preview's parent.
#pragma once

#include "platform/win32/win_types.h"

#include <string>
#include <vector>

enum class SaverMode : int32_t {
    Configure = 0,
    Preview = 1,
    Run = 2,
    ChangePassword = 3,
};

extern std::string commandLine;
extern int showCommand;
extern SaverMode currentMode;
extern HWND parentWindow;

// Looks for the sixteen switches in their fixed order; the first one found
// anywhere in the text wins. False when a non-empty text holds none of them.
bool ParseCommandLine(const char* text);
// True when the text holds one of the sixteen switches anywhere.
bool NamesSaverMode(const char* text);

// The arguments as one command line, separated by single spaces.
std::string Joined(const std::vector<std::string>& args);
