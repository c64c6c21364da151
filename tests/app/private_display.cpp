/*
 * Starts a private X server on a free display number and hands it to the test's clients. Xvfb is
 * used for plain kinds, and Xorg with the dummy driver for the two-monitor kinds, with its
 * configuration written into a scratch folder. The server is forked into its own session and
 * polled until Xlib connects, and only then is DISPLAY pointed at it. The destructor undoes this
 * in reverse: openbox, the connection, DISPLAY, the server, then the folder. Helpers find the
 * saver's top-level window by the mark it sets, and look up the programs needed.
 */
#include "private_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The 800x600 monitor of every configuration below.
constexpr char monitorSection[] = R"(Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "800x600" 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync
EndSection
)";

// One dummy output drives each monitor; the second is switched on with xrandr.
const std::string twoMonitorConfig = std::string(R"(Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 131072
EndSection
)") + monitorSection + R"(Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 1600 600
    Modes "800x600"
  EndSubSection
EndSection
)";

// Two screens of one dummy driver each, joined into one screen by Xinerama,
// which leaves RandR out.
const std::string xineramaConfig = std::string(R"(Section "ServerFlags"
  Option "Xinerama" "true"
EndSection
Section "Device"
  Identifier "dummy0"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Device"
  Identifier "dummy1"
  Driver "dummy"
  VideoRam 65536
EndSection
)") + monitorSection + R"(Section "Screen"
  Identifier "left"
  Device "dummy0"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "800x600"
  EndSubSection
EndSection
Section "Screen"
  Identifier "right"
  Device "dummy1"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "800x600"
  EndSubSection
EndSection
Section "ServerLayout"
  Identifier "layout"
  Screen 0 "left"
  Screen 1 "right" RightOf "left"
EndSection
)";

// Returns the first number from 70 to 99 with neither a lock file nor a socket, or -1 when all are
// taken, which the constructor reports as a failure.
int FreeDisplayNumber()
{
    for (int number = 70; number < 100; ++number)
        if (!fs::exists("/tmp/.X" + std::to_string(number) + "-lock") &&
            !fs::exists("/tmp/.X11-unix/X" + std::to_string(number)))
            return number;
    return -1;
}

// Openbox names itself on the root window once it manages the screen.
bool ManagerRunning(Display* display)
{
    // With XA_WINDOW requested, a property of another type gives count 0, so only a window id
    // counts as a manager.
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    bool running = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                      &format, &count, &remaining, &data) == Success &&
                   count == 1;
    // Freed whether or not the read succeeded, since Xlib may allocate data in either case.
    if (data != nullptr)
        XFree(data);
    return running;
}

// Reads up to 64 units of any type; for an 8-bit string, count is its length in bytes, and the
// bytes must equal the mark exactly.
bool IsSaverWindow(Display* display, Window window)
{
    Atom mark = XInternAtom(display, "_QUIB_WINDOW_CLASS", False);
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    bool saver = XGetWindowProperty(display, window, mark, 0, 64, False, AnyPropertyType, &type, &format, &count,
                                    &remaining, &data) == Success &&
                 data != nullptr && std::string(reinterpret_cast<char*>(data), count) == "Tev WindowClassName";
    if (data != nullptr)
        XFree(data);
    return saver;
}

// Depth-first and stops at the first match. Depth 2 from the root looks at the frames and at the
// clients inside them; depth 1 looks only at direct children. A window gone mid-search makes
// XQueryTree fail, and that branch yields 0.
Window FindSaverWindow(Display* display, Window parent, int depth)
{
    Window root, parentOfParent;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, parent, &root, &parentOfParent, &children, &count) == 0)
        return 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        if (IsSaverWindow(display, children[i]))
            found = children[i];
        else if (depth > 1)
            found = FindSaverWindow(display, children[i], depth - 1);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

}  // namespace

// Searches every 50 ms until the limit; a limit of zero or less returns 0 at once.
unsigned long WaitForFramedSaverWindow(Display* display, int limitMs)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < end) {
        // Round-trips to the server so that each search sees the current tree.
        XSync(display, False);
        if (Window window = FindSaverWindow(display, DefaultRootWindow(display), 2))
            return window;
        std::this_thread::sleep_for(50ms);
    }
    return 0;
}

// The given folder wins. PATH (or /usr/bin:/bin when unset) is then searched with the sbin folders
// added, where Xorg may live. For example, PATH "/a:/b" tries /a, /b, /usr/sbin and /sbin in that
// order.
std::string FindProgram(const std::string& name, const std::string& folder)
{
    if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0)
        return folder + "/" + name;
    const char* path = std::getenv("PATH");
    std::string paths = path != nullptr ? path : "/usr/bin:/bin";
    paths += ":/usr/sbin:/sbin";
    size_t start = 0;
    while (start <= paths.size()) {
        size_t end = paths.find(':', start);
        std::string candidate = paths.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return "";
}

// Any failure leaves Name() empty with Failure() set. A failure after Start clears the name but
// keeps the server, which the destructor still ends.
PrivateDisplay::PrivateDisplay(Kind kind)
{
    int number = FreeDisplayNumber();
    char folderTemplate[] = "/tmp/quib-display-XXXXXX";
    if (number < 0 || mkdtemp(folderTemplate) == nullptr) {
        failure = "no free display number";
        return;
    }
    folder = folderTemplate;
    std::string display = XDisplayName(number);
    std::string command;
    const bool xorg = kind == Kind::TwoMonitorXorg || kind == Kind::XineramaXorg;
    if (!xorg) {
        if (FindProgram("Xvfb").empty()) {
            failure = "Xvfb is not installed";
            return;
        }
        // exec replaces the shell, so pid is the server itself and SIGTERM in the destructor
        // reaches it.
        command = "exec Xvfb " + display + " -screen 0 1280x1024x24 -noreset -nolisten tcp";
    } else {
        if (FindProgram("Xorg").empty() || !fs::exists("/usr/lib/xorg/modules/drivers/dummy_drv.so") ||
            FindProgram("xrandr").empty()) {
            failure = "Xorg with the dummy driver and xrandr are not installed";
            return;
        }
        // Written before the server starts; the empty conf.d is passed as -configdir instead of
        // Xorg's default folder.
        std::ofstream(folder + "/xorg.conf") << (kind == Kind::XineramaXorg ? xineramaConfig : twoMonitorConfig);
        fs::create_directory(folder + "/conf.d");
        command = "exec Xorg " + display + " -config " + folder + "/xorg.conf -configdir " + folder +
                  "/conf.d -noreset -nolisten tcp -logfile " + folder + "/Xorg.log";
    }
    if (!Start(command + " >/dev/null 2>&1", number))
        return;
    if (kind == Kind::XvfbWithOpenbox && !StartWindowManager()) {
        failure = "openbox did not start";
        name.clear();
    }
    if (kind == Kind::TwoMonitorXorg) {
        std::string xrandr = "DISPLAY=" + display + " xrandr";
        // Adds the same 800x600 modeline as monitorSection to DUMMY1 and places it right of
        // DUMMY0, filling the 1600x600 virtual screen. The && chain makes any failing step fail
        // the whole command.
        bool ok = std::system((xrandr + " --newmode quib800 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync && " +
                               xrandr + " --addmode DUMMY1 quib800 && " + xrandr +
                               " --output DUMMY1 --mode quib800 --right-of DUMMY0")
                                  .c_str()) == 0;
        if (!ok) {
            failure = "xrandr could not switch on the second monitor";
            name.clear();
        }
    }
}

std::string XDisplayName(int number)
{
    // Appended, not ":" + std::to_string(number): GCC 12 at -O3 takes that
    // for an overlapping copy (-Wrestrict).
    std::string name = ":";
    name += std::to_string(number);
    return name;
}

// The child calls setsid to leave the test's session and exits with 127 if the shell cannot be
// executed. The parent retries XOpenDisplay every 100 ms for up to 20 s.
bool PrivateDisplay::Start(const std::string& command, int number)
{
    std::string display = XDisplayName(number);
    pid = fork();
    if (pid == 0) {
        setsid();
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    auto end = std::chrono::steady_clock::now() + 20s;
    while (connection == nullptr && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(100ms);
        connection = XOpenDisplay(display.c_str());
    }
    if (connection == nullptr) {
        failure = "the X server did not start: " + command;
        return false;
    }
    name = display;
    // The old DISPLAY is saved before it is overwritten, so that the destructor can restore it, or
    // unset it if there was none.
    const char* before = std::getenv("DISPLAY");
    hadDisplay = before != nullptr;
    previousDisplay = hadDisplay ? before : "";
    setenv("DISPLAY", name.c_str(), 1);
    displaySet = true;
    return true;
}

bool PrivateDisplay::StartWindowManager()
{
    if (FindProgram("openbox").empty())
        return false;
    // execlp finds openbox through PATH. Readiness is judged on the server's own connection by
    // polling the root-window mark every 50 ms for up to 20 s.
    managerPid = fork();
    if (managerPid == 0) {
        setsid();
        execlp("openbox", "openbox", static_cast<char*>(nullptr));
        _exit(127);
    }
    auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
        if (ManagerRunning(connection))
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// openbox is ended first, while its server still runs.
PrivateDisplay::~PrivateDisplay()
{
    if (managerPid > 0) {
        kill(managerPid, SIGTERM);
        waitpid(managerPid, nullptr, 0);
    }
    if (connection != nullptr)
        XCloseDisplay(connection);
    if (displaySet) {
        if (hadDisplay)
            setenv("DISPLAY", previousDisplay.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    // The server gets up to 50 × 100 ms = 5 s to exit on SIGTERM before SIGKILL. The final waitpid
    // reaps it, so no zombie is left.
    if (pid > 0) {
        kill(pid, SIGTERM);
        for (int i = 0; i < 50 && waitpid(pid, nullptr, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(100ms);
        if (waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    if (!folder.empty())
        fs::remove_all(folder);
}
