// --help, -h and --version: answered before any mode starts, so that a person
// trying the program learns what it takes; and a command line it cannot take
// is told so on stderr.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// The exit code when an argument asks for the usage or the version (the
// answer written to out, or, when that cannot be written, why to errors with
// code 1); nothing when none does.
std::optional<int> AnswerInformationSwitch(const std::vector<std::string>& args, std::FILE* out, std::FILE* errors);

// Arguments the program does not take. An option of its own (two dashes) that
// it does not know ends it with code 2 and the usage line. A command line that
// names no mode, or -fps outside host mode, gets a line on errors and nothing
// is returned: the modes go on as they always do with such a line.
std::optional<int> CheckArguments(const std::vector<std::string>& args, bool hosted, std::FILE* errors);
