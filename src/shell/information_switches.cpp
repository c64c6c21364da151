#include "shell/information_switches.h"

namespace {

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

}  // namespace

std::optional<int> AnswerInformationSwitch(const std::vector<std::string>& args, std::FILE* out)
{
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, out);
            return 0;
        }
        if (arg == "--version") {
            std::fprintf(out, "quib %s\n", QUIB_VERSION);
            return 0;
        }
    }
    return std::nullopt;
}
