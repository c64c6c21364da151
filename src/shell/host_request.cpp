/*
 * Reads a host's switches and the XSCREENSAVER_WINDOW value into one HostRequest. Switches match
 * whole arguments written with one or two dashes. A window named by -window-id takes precedence
 * over -root, which takes precedence over the environment alone. Window text goes through
 * ParseWindowId, and bad text becomes an error string rather than a failure.
 */
#include "shell/host_request.h"

#include "shell/command_line.h"

#include <algorithm>
#include <cctype>

namespace {

// xscreensaver writes its hacks' switches with two dashes.
std::vector<std::string>::const_iterator Find(const std::vector<std::string>& args, const std::string& word)
{
    // The word already starts with one dash, so "-root" matches both -root and --root.
    return std::find_if(args.begin(), args.end(),
                        [&](const std::string& arg) { return arg == word || arg == "-" + word; });
}

bool Has(const std::vector<std::string>& args, const std::string& word)
{
    return Find(args, word) != args.end();
}

HostRequest ForWindowText(const std::string& source, const std::string& text)
{
    HostRequest request;
    request.hosted = true;
    if (std::optional<unsigned long> id = ParseWindowId(text))
        request.window = *id;
    else
        request.error = source + " is not a window id: \"" + text + "\"";
    return request;
}

}  // namespace

std::optional<unsigned long> ParseWindowId(const std::string& text)
{
    // "0x" alone is too short to count as hex, and it then fails as decimal because x is not a
    // digit.
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    std::string digits = hex ? text.substr(2) : text;
    // Allowing at most ten digits keeps stoull within range; anything above 32 bits, such as
    // 4294967296, is then refused.
    if (digits.empty() || digits.size() > 10)
        return std::nullopt;
    for (char c : digits)
        if (!(hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
            return std::nullopt;
    unsigned long long id = std::stoull(digits, nullptr, hex ? 16 : 10);
    if (id == 0 || id > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<unsigned long>(id);
}

HostRequest ReadHostRequest(const std::vector<std::string>& args, const char* xscreensaverWindow)
{
    bool hasEnvironment = xscreensaverWindow != nullptr && xscreensaverWindow[0] != '\0';
    HostRequest request;
    auto idSwitch = Find(args, "-window-id");
    if (idSwitch != args.end()) {
        // When -window-id is the last argument, the text is empty, which ParseWindowId refuses, so
        // it becomes an error.
        std::string text = std::next(idSwitch) != args.end() ? *std::next(idSwitch) : "";
        request = ForWindowText("-window-id", text);
    } else if (Has(args, "-root")) {
        if (hasEnvironment) {
            request = ForWindowText("XSCREENSAVER_WINDOW", xscreensaverWindow);
        } else {
            request.hosted = true;
            request.window = 0;
        }
    } else if (hasEnvironment && !NamesSaverMode(Joined(args).c_str())) {
        request = ForWindowText("XSCREENSAVER_WINDOW", xscreensaverWindow);
    }
    if (!request.hosted && Has(args, "-layer-shell"))
        request.layerShell = true;
    request.showFps = (request.hosted || request.layerShell) && Has(args, "-fps");
    if (auto pidSwitch = Find(args, "-pidfile"); pidSwitch != args.end()) {
        if (std::next(pidSwitch) == args.end() || std::next(pidSwitch)->empty())
            request.error = "--pidfile needs a file name";
        else
            request.pidFile = *std::next(pidSwitch);
    }
    return request;
}
