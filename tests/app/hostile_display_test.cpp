// The saver on an unlucky machine: the X server dies, savers start together,
// boxes open over the full-screen window on a bare server, the saver is ended
// with a box open, the GL driver cannot make a context, the desktop runs at
// 16 bits. Faults of the display itself run on a private X server.
#include "holding_process.h"
#include "private_x_server.h"
#include "saver_process.h"

#include <X11/Xutil.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string builtProgram = std::string(QUIB_BIN_DIR) + "/quib";

// A copy of the program beside five of its six wall pictures: its device
// start fails, and its boxes open over the full-screen window.
class ProgramMissingAPicture {
public:
    ProgramMissingAPicture() : folder(fs::temp_directory_path() / ("quib-missing-picture-" + std::to_string(getpid())))
    {
        fs::create_directories(folder);
        for (const char* file : {"quib", "kita.jpg", "minami.jpg", "higashi.jpg", "nishi.jpg", "yuka.jpg"})
            fs::copy_file(fs::path(QUIB_BIN_DIR) / file, folder / file, fs::copy_options::overwrite_existing);
    }
    ~ProgramMissingAPicture() { fs::remove_all(folder); }
    std::string Path() const { return (folder / "quib").string(); }

private:
    fs::path folder;
};

// A window of another client, standing for a host's preview area; it lives
// in a process of its own so that the test holds no connection to the display.
class ForeignWindow {
public:
    explicit ForeignWindow(const std::string& displayName)
        : holder([&]() -> unsigned long {
              Display* display = XOpenDisplay(displayName.c_str());
              if (display == nullptr)
                  return 0;
              Window created = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 152, 112, 0, 0, 0);
              XMapWindow(display, created);
              XSync(display, False);
              return created;
          })
    {}
    Window Id() const { return holder.Result(); }

private:
    HoldingProcess holder;
};

bool WaitForPreview(Display* display, Window host, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (HasChildWindow(display, host))
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

bool WaitUntilGone(Display* display, Window window, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (!WindowShown(display, window))
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

class HostileDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        // What a test finds must be of its own saver.
        ASSERT_EQ(CountSaverWindows(display), 0);
        ASSERT_EQ(WaitForMessageBox(display, 100ms), 0u);
    }
    void TearDown() override { XCloseDisplay(display); }

    Display* display = nullptr;
};

enum class Ready { SaverWindow, MessageBox, Preview };

struct LostDisplayCase {
    const char* name;
    std::vector<std::string> args;
    Ready ready;
    bool missingPicture;
};

TEST_F(HostileDisplay, TheServerDyingEndsEveryModeAtOnceQuietlyWithOne)
{
    const LostDisplayCase cases[] = {
        {"run mode", {"/s"}, Ready::SaverWindow, false},
        {"configure message", {"/c"}, Ready::MessageBox, false},
        {"preview", {"/p"}, Ready::Preview, false},
        {"run mode with a box open", {"/s"}, Ready::MessageBox, true},
    };
    ProgramMissingAPicture missingPicture;
    const fs::path errorFile = fs::temp_directory_path() / ("quib-lost-display-" + std::to_string(getpid()));
    for (const LostDisplayCase& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateXServer server;
        ASSERT_FALSE(server.Name().empty());
        ForeignWindow host(server.Name());
        // Appended in place: GCC 12 at -O3 warns falsely about " " + a temporary
        // string (its bug 105329).
        std::string commandLine = c.missingPicture ? missingPicture.Path() : builtProgram;
        for (const std::string& arg : c.args)
            commandLine.append(" ").append(arg);
        if (c.ready == Ready::Preview)
            commandLine.append(" ").append(std::to_string(host.Id()));
        // The shell gives way to the program, keeping its process and exit code.
        SaverProcess saver("/bin/sh", {"-c", "exec " + commandLine + " 2>" + errorFile.string()},
                           {server.DisplayVariable()});

        Display* privateDisplay = XOpenDisplay(server.Name().c_str());
        ASSERT_NE(privateDisplay, nullptr);
        bool ready = c.ready == Ready::SaverWindow  ? WaitForSaverWindow(privateDisplay, 30s) != 0
                     : c.ready == Ready::MessageBox ? WaitForMessageBox(privateDisplay, 30s) != 0
                                                    : WaitForPreview(privateDisplay, host.Id(), 30s);
        XCloseDisplay(privateDisplay);
        ASSERT_TRUE(ready);
        ASSERT_TRUE(saver.Running());

        server.Kill();
        EXPECT_EQ(saver.WaitForExit(5s), 1) << "ends at once, with the code of a lost display";
        std::ifstream errors(errorFile);
        std::string errorText((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
        EXPECT_EQ(errorText.find("X connection"), std::string::npos) << "ends quietly: " << errorText;
        EXPECT_EQ(errorText.find("XIO"), std::string::npos) << "ends quietly: " << errorText;
    }
    fs::remove(errorFile);
}

// The program's windows on the server, in the order of its connections: a
// window's id tells its connection.
std::vector<unsigned long> ConnectionsWithWindows(Display* display)
{
    Window root, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<unsigned long> connections;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned int i = 0; i < count; ++i) {
        unsigned long connection = children[i] & ~0x1FFFFFul;
        if (std::find(connections.begin(), connections.end(), connection) == connections.end())
            connections.push_back(connection);
    }
    if (children != nullptr)
        XFree(children);
    std::sort(connections.begin(), connections.end());
    return connections;
}

// Waits until that many of the program's connections have made a window.
// The watching connection is closed before the server is killed.
bool WaitForConnections(const std::string& displayName, size_t count, std::chrono::milliseconds limit)
{
    Display* watcher = XOpenDisplay(displayName.c_str());
    if (watcher == nullptr)
        return false;
    bool found = false;
    auto end = std::chrono::steady_clock::now() + limit;
    while (!(found = ConnectionsWithWindows(watcher).size() >= count) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    XCloseDisplay(watcher);
    return found;
}

TEST_F(HostileDisplay, TheServerDyingWhileTheDriverLoadsEndsWithOne)
{
    // The program's own connection makes a window first; SDL's makes one
    // once the GL driver is loaded. The server is killed at moments spread
    // over that time, where a driver may crash on a dead connection.
    std::chrono::steady_clock::duration driverLoad{};
    {
        PrivateXServer server;
        ASSERT_FALSE(server.Name().empty());
        SaverProcess saver(builtProgram, {"/s"}, {server.DisplayVariable()});
        ASSERT_TRUE(WaitForConnections(server.Name(), 1, 30s));
        auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(WaitForConnections(server.Name(), 2, 30s));
        driverLoad = std::chrono::steady_clock::now() - start;
    }
    constexpr int attempts = 8;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        PrivateXServer server;
        ASSERT_FALSE(server.Name().empty());
        SaverProcess saver(builtProgram, {"/s"}, {server.DisplayVariable()});
        ASSERT_TRUE(WaitForConnections(server.Name(), 1, 30s));
        std::this_thread::sleep_for(driverLoad * (attempt + 1) / attempts);
        server.Kill();
        EXPECT_EQ(saver.WaitForExit(10s), 1) << "ends with the code of a lost display, 139 being a crash";
    }
}

TEST_F(HostileDisplay, OfSaversStartedTogetherExactlyOneRunsAndAKeyEndsIt)
{
    std::vector<std::unique_ptr<SaverProcess>> savers;
    for (int i = 0; i < 4; ++i)
        savers.push_back(std::make_unique<SaverProcess>(std::vector<std::string>{"/s"}));
    ASSERT_NE(WaitForSaverWindow(display, 30s), 0u);

    int running = 0;
    for (auto& saver : savers) {
        std::optional<int> exitCode = saver->WaitForExit(10s);
        if (exitCode)
            EXPECT_EQ(*exitCode, 0) << "the losers end as a second instance does";
        else
            ++running;
    }
    EXPECT_EQ(running, 1);
    EXPECT_EQ(CountSaverWindows(display), 1);

    Xdotool("key q");
    for (auto& saver : savers)
        EXPECT_EQ(saver->WaitForExit(20s), 0);
}

struct CloseCase {
    const char* name;
    bool click;  // else Return
};

TEST_F(HostileDisplay, BoxesOverTheFullScreenWindowCloseWithoutAWindowManager)
{
    const CloseCase cases[] = {{"a click on OK", true}, {"Return", false}};
    ProgramMissingAPicture missingPicture;
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        SaverProcess saver(missingPicture.Path(), {"/s"});
        // A warning may come before the fatal message; each one must close.
        int closed = 0;
        for (; closed < 4; ++closed) {
            // The next box, or the end: a busy machine may take seconds to either.
            Window box = 0;
            auto end = std::chrono::steady_clock::now() + 30s;
            while (box == 0 && saver.Running() && std::chrono::steady_clock::now() < end)
                box = WaitForMessageBox(display, 500ms);
            if (box == 0)
                break;
            if (c.click) {
                int x = 0, y = 0, width = 0, height = 0;
                WindowGeometry(display, box, &x, &y, &width, &height);
                // The OK button sits centred at the box's bottom.
                Xdotool("mousemove --sync " + std::to_string(x + width / 2) + " " + std::to_string(y + height - 27) +
                        " click 1");
            } else {
                Xdotool("key Return");
            }
            ASSERT_TRUE(WaitUntilGone(display, box, 5s)) << "box " << closed + 1 << " stays open";
        }
        EXPECT_GE(closed, 1);
        EXPECT_EQ(saver.WaitForExit(20s), 0);
    }
}

struct EndCase {
    const char* name;
    int signal;
    int exitCode;
};

// A host's SIGKILL, or its SIGTERM, which no message loop can take while the box waits for the user.
TEST_F(HostileDisplay, ASaverEndedWithABoxOpenLeavesNothingBehind)
{
    const EndCase cases[] = {{"killed", SIGKILL, 128 + SIGKILL}, {"asked to close", SIGTERM, 128 + SIGTERM}};
    ProgramMissingAPicture missingPicture;
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            SaverProcess saver(missingPicture.Path(), {"/s"});
            Window box = WaitForMessageBox(display, 30s);
            ASSERT_NE(box, 0u);
            saver.Signal(c.signal);
            EXPECT_EQ(saver.WaitForExit(5s), c.exitCode) << "the program ends at once";
            EXPECT_TRUE(WaitUntilGone(display, box, 5s)) << "the box goes with the program";
        }
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(CountSaverWindows(display), 0);
    }

    SaverProcess next({"/s"});
    ASSERT_NE(WaitForSaverWindow(display, 30s), 0u) << "the next start is not refused";
    Xdotool("key q");
    EXPECT_EQ(next.WaitForExit(20s), 0);
}

struct BrokenDriverCase {
    const char* name;
    std::string program;
    std::vector<std::string> args;
    std::vector<std::string> environment;
};

TEST_F(HostileDisplay, AGlDriverThatCannotMakeAContextGetsTheProgramsMessage)
{
    std::vector<BrokenDriverCase> cases = {
        {"no driver to load", builtProgram, {"/s"}, {"LIBGL_DRIVERS_PATH=/nonexistent"}},
    };
#if !defined(__SANITIZE_ADDRESS__)  // its shadow memory needs far more address space
    cases.push_back({"150 MB of address space", "/usr/bin/prlimit", {"--as=157286400", builtProgram, "/s"}, {}});
#endif
    for (const BrokenDriverCase& c : cases) {
        SCOPED_TRACE(c.name);
        SaverProcess saver(c.program, c.args, c.environment);
        Window box = WaitForMessageBox(display, 30s);
        ASSERT_NE(box, 0u) << "the program says that no device is usable";
        Xdotool("key Return");
        EXPECT_EQ(saver.WaitForExit(20s), 0);
    }
}

TEST_F(HostileDisplay, ASixteenBitDesktopRunsTheScene)
{
    PrivateXServer server("1280x1024x16");
    ASSERT_FALSE(server.Name().empty());
    SaverProcess saver(builtProgram, {"/s"}, {server.DisplayVariable()});
    Display* privateDisplay = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(privateDisplay, nullptr);
    ASSERT_NE(WaitForSaverWindow(privateDisplay, 30s), 0u);

    // The walls are drawn: most of the screen's centre is not black.
    int lit = 0;
    auto end = std::chrono::steady_clock::now() + 60s;
    while (lit < 5000 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(200ms);
        XImage* image =
            XGetImage(privateDisplay, DefaultRootWindow(privateDisplay), 590, 462, 100, 100, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        lit = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                lit += XGetPixel(image, x, y) != 0;
        XDestroyImage(image);
    }
    EXPECT_GE(lit, 5000);
    EXPECT_EQ(WaitForMessageBox(privateDisplay, 500ms), 0u) << "no error message";
    XCloseDisplay(privateDisplay);

    Xdotool("key q", server.Name());
    EXPECT_EQ(saver.WaitForExit(20s), 0);
}

}  // namespace
