/*
 * Answers the usage and version switches before any mode runs, and screens a command line for long
 * options it does not know, for a line that names no mode, and for -fps outside host mode.
 * AnswerInformationSwitch writes its answer to out and reports a failed write through Flushed.
 * CheckArguments writes only to errors and returns a code only for an unknown double-dash option,
 * leaving every other line to the modes.
 */
#include "shell/information_switches.h"

#include "shell/command_line.h"

#include <cerrno>
#include <cstring>

namespace {

// The full text for --help and -h; usageLine below is the short form printed after an argument
// error, so the switches listed in the two should match.
constexpr char usage[] =
    "Usage: quib [MODE] [OPTION]\n"
    "A fish-like creature swims by water drag in a room of six pictures.\n"
    "\n"
    "Modes (a switch may also start with '-' and be upper case):\n"
    "  /s              run full screen; a key, a mouse wheel turn or closing the\n"
    "                  window ends it (S shows and hides the frame rate)\n"
    "  /p WINDOW       preview picture inside the X window WINDOW\n"
    "  /c              configure: Quib has no settings and says so (also with no mode)\n"
    "  /a              change password: does nothing\n"
    "\n"
    "Host mode, for xscreensaver, xsecurelock and other screensaver hosts:\n"
    "  -root           draw into the root window (or into XSCREENSAVER_WINDOW)\n"
    "  -window-id ID   draw into the X window ID (decimal or 0x hex)\n"
    "  XSCREENSAVER_WINDOW=ID in the environment, with no mode given, draws there too.\n"
    "  The host ends Quib with SIGTERM; Quib reads no keyboard or mouse.\n"
    "  -fps            show the frame rate line all the time\n"
    "\n"
    "On a Wayland desktop with the layer shell (sway, Hyprland, river, labwc, KDE):\n"
    "  --layer-shell   cover every output; input as in /s, SIGTERM ends it\n"
    "  --pidfile FILE  write Quib's process id to FILE while it runs\n"
    "\n"
    "  -h, --help      show this text\n"
    "  --version       show the version\n";

constexpr char usageLine[] =
    "Usage: quib [/s | /p WINDOW | /c | /a] | [-root | -window-id ID] [-fps] | --layer-shell [--pidfile FILE]\n"
    "       | --help | --version\n";

// Ours, with two dashes: the information switches and host mode's switches as
// xscreensaver writes them, and the Wayland mode's.
constexpr const char* longOptions[] = {"--help", "--version",     "--root",   "--window-id",
                                       "--fps",  "--layer-shell", "--pidfile"};

// Only arguments longer than two characters that start with two dashes count: a bare "--" is not
// checked, and single-dash forms such as -root or -fps pass through untouched.
bool IsLongOption(const std::string& arg)
{
    return arg.size() > 2 && arg.compare(0, 2, "--") == 0;
}

// An exact comparison against longOptions, so "--window-id=5" or "--HELP" counts as unknown.
bool Known(const std::string& option)
{
    for (const char* known : longOptions)
        if (option == known)
            return true;
    return false;
}

// Buffered output meets a full disk or a closed descriptor only when flushed.
int Flushed(std::FILE* out, std::FILE* errors)
{
    // A return of 0 from fflush is not enough, because ferror also catches an error left by an
    // earlier buffered write; code 1 then tells a failed answer from a printed one.
    if (std::fflush(out) == 0 && !std::ferror(out))
        return 0;
    std::fprintf(errors, "quib: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
}

}  // namespace

std::optional<int> AnswerInformationSwitch(const std::vector<std::string>& args, std::FILE* out, std::FILE* errors)
{
    // The first information switch in order wins, wherever it stands: for "/s --version" the
    // version is answered.
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, out);
            return Flushed(out, errors);
        }
        if (arg == "--version") {
            std::fprintf(out, "quib %s\n", QUIB_VERSION);
            return Flushed(out, errors);
        }
    }
    return std::nullopt;
}

std::optional<int> CheckArguments(const std::vector<std::string>& args, bool hosted, std::FILE* errors)
{
    for (const std::string& arg : args) {
        // This check comes before the hosted return, so an unknown long option ends host modes
        // with code 2 too.
        if (IsLongOption(arg) && !Known(arg)) {
            std::fprintf(errors, "quib: unknown option %s\n%s", arg.c_str(), usageLine);
            return 2;
        }
    }
    // Host modes take their own switches, so the mode and -fps checks below apply only to the
    // classic command line.
    if (hosted)
        return std::nullopt;
    const std::string line = Joined(args);
    // An empty line gets no message; for either case only a message is printed and no code is
    // returned.
    if (!line.empty() && !NamesSaverMode(line.c_str())) {
        std::fprintf(errors, "quib: no mode in \"%s\", so nothing to do\n%s", line.c_str(), usageLine);
    } else {
        // Reached only when the line names a mode or is empty, so a line without a mode gets one
        // complaint, not two.
        for (const std::string& arg : args)
            if (arg == "-fps" || arg == "--fps")
                std::fprintf(errors, "quib: %s works only in host mode (-root or -window-id)\n", arg.c_str());
    }
    return std::nullopt;
}
