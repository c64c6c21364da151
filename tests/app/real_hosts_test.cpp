// Quib as people run it beyond one screen: full screen on two monitors, and
// inside the screensaver hosts xscreensaver and xsecurelock. Each test starts
// its own X server (the hosts grab input), and skips when what it needs is
// not installed.
#include "private_display.h"
#include "private_x_server.h"
#include "saver_process.h"
#include "screen_probe.h"

#include <X11/Xutil.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Two 800x600 monitors side by side. The right one starts at x 800, so the pointer move to
// 1200,300 below lands on it.
constexpr ScreenRect leftMonitor{0, 0, 800, 600};
constexpr ScreenRect rightMonitor{800, 0, 800, 600};

// Polls every 200 ms until the test holds or the limit passes. It then calls the test once more,
// so a condition that turns true during the last sleep still counts.
bool WaitFor(const std::function<bool()>& test, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (test())
            return true;
        std::this_thread::sleep_for(200ms);
    }
    return test();
}

// Processes running the executable at path.
std::vector<int> ProcessesOf(const std::string& path)
{
    std::vector<int> pids;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        std::error_code error;
        // Entries whose exe link cannot be read set error and are skipped. The link must equal
        // path exactly.
        fs::path exe = fs::read_symlink(entry.path() / "exe", error);
        if (!error && exe == path)
            pids.push_back(std::stoi(entry.path().filename()));
    }
    return pids;
}

// Processes named so (the kernel's short name) that descend from ancestor.
std::vector<int> DescendantsNamed(int ancestor, const std::string& name)
{
    // Builds pid-to-parent and pid-to-name maps from every stat file in /proc, then walks each
    // matching process's chain of parents.
    std::map<int, int> parents;
    std::map<int, std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // Entries with no readable stat, or with no ')' in the line, are left out.
        if (!std::getline(stat, line) || line.find(')') == std::string::npos)
            continue;
        int pid = std::atoi(line.c_str());
        // The name lies between the first '(' and the last ')', so a name holding spaces or
        // parentheses stays whole. For example, "42 (auth_x11) S 7 ..." gives the name auth_x11
        // and, four characters past ')', the parent 7.
        size_t open = line.find('('), close = line.rfind(')');
        names[pid] = line.substr(open + 1, close - open - 1);
        parents[pid] = std::atoi(line.c_str() + close + 4);  // ") S ppid"
    }
    std::vector<int> found;
    for (const auto& [pid, processName] : names) {
        if (processName != name)
            continue;
        // A parent missing from the map reads as 0 through operator[], which ends the walk. The
        // walk stops before pid 1, so an ancestor of 1 or 0 never matches.
        for (int up = parents[pid]; up > 1; up = parents[up])
            if (up == ancestor) {
                found.push_back(pid);
                break;
            }
    }
    return found;
}

// The program and its pictures in a folder every user can read, for hosts
// that run it as another user.
class ProgramCopy {
public:
    ProgramCopy()
    {
        // mkdtemp fills in the XXXXXX, and the result becomes the folder. Only the quib binary and
        // the .jpg files of QUIB_BIN_DIR are copied in.
        char folderTemplate[] = "/tmp/quib-host-XXXXXX";
        folder = mkdtemp(folderTemplate);
        // perms::all lets a host running as another user enter the folder and run the copy.
        fs::permissions(folder, fs::perms::all);
        for (const fs::directory_entry& entry : fs::directory_iterator(QUIB_BIN_DIR))
            if (entry.path().filename() == "quib" || entry.path().extension() == ".jpg")
                fs::copy(entry.path(), folder + "/" + entry.path().filename().string());
    }
    ~ProgramCopy()
    {
        // A copy its host failed to end must not outlive the test.
        for (int pid : ProcessesOf(Program()))
            kill(pid, SIGKILL);
        // The copies are killed first, so nothing is still running from the folder while it is
        // removed.
        fs::remove_all(folder);
    }
    std::string Program() const { return folder + "/quib"; }
    std::string folder;
};

// Gives the pointer's position relative to the root window of the default screen. The
// window-relative values and the mask are thrown away.
std::pair<int, int> Pointer(Display* display)
{
    Window root, child;
    int x = 0, y = 0, wx, wy;
    unsigned int mask;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &mask);
    return {x, y};
}

// Where each window that a window of the given WM_CLASS holds sits on the screen.
std::vector<ScreenRect> PlacesOfChildrenOf(Display* display, const char* hostClass)
{
    // Only direct children of the root whose WM_CLASS class matches hostClass are searched, and
    // only their viewable children count. Each child's origin is translated to root coordinates.
    std::vector<ScreenRect> places;
    Window root, parent;
    Window* hosts = nullptr;
    unsigned int hostCount = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &hosts, &hostCount);
    for (unsigned int i = 0; i < hostCount; ++i) {
        XClassHint hint{};
        if (XGetClassHint(display, hosts[i], &hint) == 0)
            continue;
        // The match is kept in isHost so that both hint strings are freed on every path, including
        // the non-host one that continues.
        bool isHost = hint.res_class != nullptr && std::string(hint.res_class) == hostClass;
        XFree(hint.res_name);
        XFree(hint.res_class);
        Window* children = nullptr;
        unsigned int count = 0;
        // A failed query skips the host, leaving no child list to free.
        if (!isHost || XQueryTree(display, hosts[i], &root, &parent, &children, &count) == 0)
            continue;
        for (unsigned int c = 0; c < count; ++c) {
            XWindowAttributes attributes{};
            Window unused;
            int x = 0, y = 0;
            if (XGetWindowAttributes(display, children[c], &attributes) && attributes.map_state == IsViewable &&
                XTranslateCoordinates(display, children[c], root, 0, 0, &x, &y, &unused))
                places.push_back({x, y, attributes.width, attributes.height});
        }
        if (children != nullptr)
            XFree(children);
    }
    if (hosts != nullptr)
        XFree(hosts);
    return places;
}

bool SamePlace(ScreenRect a, ScreenRect b)
{
    // Exact equality of all four fields, with no tolerance.
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// A shown top-level window exactly covers the rectangle.
bool WindowCovers(Display* display, ScreenRect area)
{
    // Each viewable child's own x and y are relative to its parent, which is the root here, so
    // they are screen coordinates. The loop stops at the first match.
    Window root, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    bool found = false;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        found = XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
                SamePlace({attributes.x, attributes.y, attributes.width, attributes.height}, area);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

TEST(RealHostsTest, RunModeOnTwoMonitorsShowsTheSceneOnThePrimaryAndBlanksTheOther)
{
    // The pointer is parked at 321,123 first, so the test can check it comes back there after
    // Escape.
    PrivateDisplay server(PrivateDisplay::Kind::TwoMonitorXorg);
    if (server.Name().empty())
        GTEST_SKIP() << server.Failure();
    Display* display = server.Connection();
    Xdotool("mousemove 321 123");

    SaverProcess saver({"/s"});
    ASSERT_TRUE(Moves(display, leftMonitor, 60s)) << "the scene swims";
    EXPECT_TRUE(WindowCovers(display, rightMonitor)) << "a window covers the other monitor";
    EXPECT_GT(ShareBlack(display, rightMonitor), 0.999) << "the other monitor is black";
    EXPECT_EQ(ShareMoving(display, rightMonitor), 0.0);

    // Two moves on the right monitor give real motion there, after which the pointer must still be
    // hidden.
    Xdotool("mousemove 1200 300");
    Xdotool("mousemove 1210 310");
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(PointerHidden(display));
    ASSERT_TRUE(saver.Running());

    Xdotool("key Escape");
    EXPECT_EQ(saver.WaitForExit(20s), 0);
    EXPECT_EQ(Pointer(display), std::make_pair(321, 123)) << "the pointer goes back where it was";
    EXPECT_FALSE(WindowCovers(display, rightMonitor)) << "the blank window is gone";
}

TEST(RealHostsTest, RunModeOnXineramaHeadsShowsTheSceneOnTheFirstAndBlanksTheOther)
{
    // The scene window must fill only the left head, and a separate window the right one. Because
    // WindowCovers needs exact rectangles, a scene stretched over both heads fails the check.
    PrivateDisplay server(PrivateDisplay::Kind::XineramaXorg);
    if (server.Name().empty())
        GTEST_SKIP() << server.Failure();
    Display* display = server.Connection();

    SaverProcess saver({"/s"});
    ASSERT_TRUE(Moves(display, leftMonitor, 60s)) << "the scene swims";
    EXPECT_TRUE(WindowCovers(display, leftMonitor)) << "the scene fills the first head, not both";
    EXPECT_TRUE(WindowCovers(display, rightMonitor)) << "a window covers the other head";
    EXPECT_GT(ShareBlack(display, rightMonitor), 0.999) << "the other head is black";
    EXPECT_EQ(ShareMoving(display, rightMonitor), 0.0);
}

// Shown children of the connection's default root that have pixels (not
// the input-only window that confines the pointer).
int ShownTopLevels(Display* display)
{
    // XSync flushes this connection's earlier map and unmap requests, such as those for the host
    // window, before the tree is read.
    XSync(display, False);
    Window root, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    int shown = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
            attributes.c_class == InputOutput)
            ++shown;
    }
    if (children != nullptr)
        XFree(children);
    return shown;
}

TEST(RealHostsTest, EachModeDrawsOnTheScreenThatDisplayOrTheHostWindowNames)
{
    // Screen 0 is 1280x720 and screen 1 is 800x600. Unlike the other tests, this one asserts
    // instead of skipping, so Xvfb must be installed.
    PrivateXServer server("1280x720x24", {"-screen", "1", "800x600x24"});
    ASSERT_FALSE(server.Name().empty());
    // One connection per screen, each with that screen as its default.
    Display* screens[2] = {XOpenDisplay((server.Name() + ".0").c_str()), XOpenDisplay((server.Name() + ".1").c_str())};
    ASSERT_TRUE(screens[0] != nullptr && screens[1] != nullptr);
    // Each screen's whole area in its own root coordinates, indexed by screen number.
    const ScreenRect wholeScreen[2] = {{0, 0, 1280, 720}, {0, 0, 800, 600}};
    // A host's window on the second screen, as a preview pane would be.
    Window host = XCreateSimpleWindow(screens[1], DefaultRootWindow(screens[1]), 0, 0, 800, 600, 0, 0, 0);
    // The window is created unmapped and is shown only for the -window-id case. The sync makes it
    // exist on the server before its id goes to another client.
    XSync(screens[1], False);

    struct Case {
        const char* what;
        int displayScreen;
        std::vector<std::string> args;
        int drawnScreen;
    };
    // The last case sets DISPLAY to screen 0 but names a window on screen 1, so the drawn screen
    // must follow the window, not DISPLAY.
    const Case cases[] = {
        {"/s with DISPLAY on the second screen", 1, {"/s"}, 1},
        {"/s with DISPLAY on the first screen", 0, {"/s"}, 0},
        {"-root with DISPLAY on the second screen", 1, {"-root"}, 1},
        {"-window-id of a window on the second screen", 0, {"-window-id", std::to_string(host)}, 1},
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.what);
        const bool hosted = run.args[0] == "-window-id";
        if (hosted)
            XMapWindow(screens[1], host);
        XSync(screens[1], False);
        SaverProcess saver(std::string(QUIB_BIN_DIR) + "/quib", run.args,
                           {"DISPLAY=" + server.Name() + "." + std::to_string(run.displayScreen)});
        Display* drawn = screens[run.drawnScreen];
        // 1 - drawnScreen picks the other of the two screens.
        Display* other = screens[1 - run.drawnScreen];
        EXPECT_TRUE(Moves(drawn, wholeScreen[run.drawnScreen], 60s)) << "the scene swims on the named screen";
        EXPECT_TRUE(saver.Running());
        EXPECT_EQ(ShownTopLevels(drawn), 1) << "one window there, the saver's or its host's: no blank over it";
        EXPECT_EQ(ShownTopLevels(other), 0) << "the other screen is left alone";
        // Kill waits for the exit, so the next case starts with no saver windows left.
        saver.Kill();
        if (hosted)
            XUnmapWindow(screens[1], host);
    }
    XCloseDisplay(screens[0]);
    XCloseDisplay(screens[1]);
}

TEST(RealHostsTest, XscreensaverRunsOneCopyInsideEachMonitor)
{
    // setpriv is required even when not running as root, because all three programs are checked
    // together.
    if (FindProgram("xscreensaver").empty() || FindProgram("xscreensaver-command").empty() ||
        FindProgram("setpriv").empty())
        GTEST_SKIP() << "xscreensaver is not installed";
    PrivateDisplay server(PrivateDisplay::Kind::TwoMonitorXorg);
    if (server.Name().empty())
        GTEST_SKIP() << server.Failure();
    Display* display = server.Connection();

    ProgramCopy copy;
    std::string home = copy.folder + "/home";
    fs::create_directory(home);
    // The daemon's config has one mode, whose only program is the copy run with -root. Its
    // 30-minute timeout means only -activate starts it, and lock, splash and fades are off.
    std::ofstream(home + "/.xscreensaver") << "mode: one\nselected: 0\ntimeout: 0:30:00\nlock: False\n"
                                              "splash: False\nfade: False\nunfade: False\n"
                                              "programs: "
                                           << copy.Program() << " -root \\n\n";
    // xscreensaver runs no hacks as root; a root test runs it as nobody.
    std::string user;
    if (getuid() == 0) {
        user = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
        // The home folder is handed to nobody, so the daemon running as nobody owns its config.
        std::system(("chown -R nobody " + home).c_str());
    }
    std::string environment = "env HOME=" + home + " DISPLAY=" + server.Name() + " ";
    // Runs xscreensaver-command as the same user, with the same HOME and DISPLAY as the daemon. It
    // returns true only on exit status 0.
    auto xscreensaverCommand = [&](const std::string& what) {
        return std::system((user + environment + "xscreensaver-command " + what + " >/dev/null 2>&1").c_str()) == 0;
    };
    std::string daemonLog = copy.folder + "/daemon.log";
    // sh, setpriv and env each exec the next, so the SaverProcess pid becomes the daemon itself.
    // The verbose output goes to daemonLog for the dump below.
    SaverProcess daemon(
        "/bin/sh", {"-c", "exec " + user + environment + "xscreensaver -no-splash -verbose >" + daemonLog + " 2>&1"});
    // -activate is retried, since it fails until the daemon is up and answering.
    ASSERT_TRUE(WaitFor([&] { return xscreensaverCommand("-activate"); }, 20s)) << "the daemon answers";

    // Two copies are expected on the two-monitor server. ProcessesOf matches by exe path, so only
    // copies run from this test's folder count.
    ASSERT_TRUE(WaitFor([&] { return ProcessesOf(copy.Program()).size() == 2; }, 30s)) << "one copy per monitor";
    EXPECT_TRUE(Moves(display, leftMonitor, 60s));
    EXPECT_TRUE(Moves(display, rightMonitor, 60s));
    std::vector<ScreenRect> places = PlacesOfChildrenOf(display, "XScreenSaver");
    ASSERT_EQ(places.size(), 2u);
    // Either order is accepted, since PlacesOfChildrenOf reports windows in XQueryTree's stacking
    // order.
    EXPECT_TRUE((SamePlace(places[0], leftMonitor) && SamePlace(places[1], rightMonitor)) ||
                (SamePlace(places[1], leftMonitor) && SamePlace(places[0], rightMonitor)))
        << "each copy fills its own monitor";

    // On a loaded machine the daemon may be slow to answer.
    EXPECT_TRUE(WaitFor([&] { return xscreensaverCommand("-deactivate"); }, 20s));
    // The daemon ends its drawing process, which signals the copies and then
    // takes their windows with it, often while they are closing.
    bool copiesEnded = WaitFor([&] { return ProcessesOf(copy.Program()).empty(); }, 20s);
    EXPECT_TRUE(copiesEnded) << "the copies end with the host's drawing process";
    if (!copiesEnded)
        std::system(("tail -n 25 " + daemonLog).c_str());
    // Copies still left after this are killed by ProgramCopy's destructor, which runs after the
    // daemon's.
    xscreensaverCommand("-exit");
    daemon.WaitForExit(5s);
}

TEST(RealHostsTest, XsecurelockShowsTheSceneAndNoPromptUntilInput)
{
    if (FindProgram("xsecurelock").empty())
        GTEST_SKIP() << "xsecurelock is not installed";
    PrivateDisplay server(PrivateDisplay::Kind::Xvfb);
    if (server.Name().empty())
        GTEST_SKIP() << server.Failure();
    Display* display = server.Connection();
    // This rectangle assumes the server's screen is 1280x1024.
    const ScreenRect screen{0, 0, 1280, 1024};

    ProgramCopy copy;
    // exec makes xsecurelock the SaverProcess pid, so DescendantsNamed below searches under the
    // locker itself.
    SaverProcess locker("/bin/sh", {"-c", "exec env XSECURELOCK_SAVER=" + copy.Program() +
                                              " XSECURELOCK_NO_COMPOSITE=1 xsecurelock >/dev/null 2>&1"});
    ASSERT_TRUE(WaitFor([&] { return !ProcessesOf(copy.Program()).empty(); }, 30s)) << "the saver starts";
    EXPECT_TRUE(Moves(display, screen, 60s)) << "the scene shows";
    // auth_x11 is matched by the kernel's short name of a process under the locker.
    EXPECT_TRUE(DescendantsNamed(locker.Pid(), "auth_x11").empty()) << "no password prompt by itself";

    Xdotool("key a");
    EXPECT_TRUE(WaitFor([&] { return !DescendantsNamed(locker.Pid(), "auth_x11").empty(); }, 10s))
        << "a key brings the prompt";

    // After SIGTERM to the locker, the copy must end on its own within 10 s. ProgramCopy's
    // destructor kills it only after this check.
    locker.Signal(SIGTERM);
    locker.WaitForExit(10s);
    EXPECT_TRUE(WaitFor([&] { return ProcessesOf(copy.Program()).empty(); }, 10s)) << "the saver ends with its host";
}

}  // namespace
