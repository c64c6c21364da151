/*
 * Turns the host's command text into a saver mode and a parent window, kept in process-wide
 * variables. The parser and NamesSaverMode both search the text for each switch as a plain
 * substring, in table order, so the first table entry present decides wherever it stands in the
 * text.
 */
#include "shell/command_line.h"

#include "platform/win32/windows.h"

#include <cstdlib>
#include <cstring>

std::string commandLine;
int showCommand = 0;
SaverMode currentMode = SaverMode::Configure;
HWND parentWindow = nullptr;

namespace {

struct SwitchEntry {
    const char* text;
    SaverMode mode;
};

// Searched in this order, so "-c" beats "/s" wherever each one stands.
constexpr SwitchEntry switchTable[] = {
    {"-c", SaverMode::Configure},
    {"-C", SaverMode::Configure},
    {"/c", SaverMode::Configure},
    {"/C", SaverMode::Configure},
    {"-p", SaverMode::Preview},
    {"-P", SaverMode::Preview},
    {"/p", SaverMode::Preview},
    {"/P", SaverMode::Preview},
    {"-s", SaverMode::Run},
    {"-S", SaverMode::Run},
    {"/s", SaverMode::Run},
    {"/S", SaverMode::Run},
    {"-a", SaverMode::ChangePassword},
    {"-A", SaverMode::ChangePassword},
    {"/a", SaverMode::ChangePassword},
    {"/A", SaverMode::ChangePassword},
};

}  // namespace

bool NamesSaverMode(const char* text)
{
    for (const SwitchEntry& entry : switchTable)
        if (std::strstr(text, entry.text) != nullptr)
            return true;
    return false;
}

bool ParseCommandLine(const char* text)
{
    parentWindow = nullptr;
    // Null or empty text means configure mode with no parent window.
    if (text == nullptr || text[0] == '\0') {
        currentMode = SaverMode::Configure;
        return true;
    }
    for (const SwitchEntry& entry : switchTable) {
        const char* hit = std::strstr(text, entry.text);
        if (hit == nullptr)
            continue;
        currentMode = entry.mode;
        // The number right after the two switch characters: atol skips leading blanks, so "/p
        // 1234" gives 1234, while "/s" with nothing after gives 0, which takes the foreground
        // window instead.
        long number = std::atol(hit + 2);
        parentWindow = number != 0 ? reinterpret_cast<HWND>(static_cast<intptr_t>(number)) : GetForegroundWindow();
        return true;
    }
    // With no switch found, currentMode keeps its previous value and parentWindow stays null.
    return false;
}

std::string Joined(const std::vector<std::string>& args)
{
    std::string line;
    for (size_t i = 0; i < args.size(); ++i)
        line += (i > 0 ? " " : "") + args[i];
    return line;
}
