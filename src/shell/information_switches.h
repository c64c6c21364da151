// --help, -h and --version: answered before any mode starts, so that a person
// trying the program learns what it takes.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// The exit code when an argument asks for the usage or the version (the
// answer written to out); nothing when none does.
std::optional<int> AnswerInformationSwitch(const std::vector<std::string>& args, std::FILE* out);
