// The program's modes, run as the real binary under the X display.
#include "platform/win32/windows.h"

#include "saver_process.h"
#include "screen_probe.h"

#include <X11/Xutil.h>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The fixture reuses one shared X connection and destroys any host windows a test made.
class SaverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = SharedDisplay();
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override
    {
        // The host windows are destroyed even when the test stopped early. XSync makes the
        // destruction reach the server before the next test.
        for (Window window : hostWindows)
            XDestroyWindow(display, window);
        XSync(display, False);
    }

    // One connection for the whole run: the server resets (and centres the
    // pointer) whenever its last client leaves, which must not happen between
    // the steps of a test.
    static Display* SharedDisplay()
    {
        // A function-local static is opened once, on first use, and never closed, so the
        // connection lasts until the process ends.
        static Display* shared = XOpenDisplay(nullptr);
        return shared;
    }

    // A window of this process standing for the host's preview area.
    Window MakeHostWindow()
    {
        // A black 152x112 window at 0,0. It is mapped and synced before its id is handed to the
        // saver, and it is recorded for TearDown.
        Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 152, 112, 0, 0,
                                            BlackPixel(display, DefaultScreen(display)));
        XMapWindow(display, window);
        XSync(display, False);
        hostWindows.push_back(window);
        return window;
    }

    // The window fills the screen once the device start has settled.
    bool CoversTheScreen(Window window)
    {
        // Polls every 50 ms for up to 5 s until the window's origin, translated to the root, is
        // 0,0 and its size equals the default screen's. On a timeout, the last size read goes into
        // the failure.
        int screen = DefaultScreen(display);
        auto end = std::chrono::steady_clock::now() + 5s;
        XWindowAttributes attributes{};
        while (std::chrono::steady_clock::now() < end) {
            Window child;
            int x = -1, y = -1;
            if (XGetWindowAttributes(display, window, &attributes) &&
                XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) && x == 0 &&
                y == 0 && attributes.width == DisplayWidth(display, screen) &&
                attributes.height == DisplayHeight(display, screen))
                return true;
            std::this_thread::sleep_for(50ms);
        }
        ADD_FAILURE() << "window is " << attributes.width << "x" << attributes.height;
        return false;
    }

    bool HasChild(Window window)
    {
        Window root, parent;
        Window* children = nullptr;
        unsigned int count = 0;
        // On a failed query, count stays 0, so the answer is false.
        XQueryTree(display, window, &root, &parent, &children, &count);
        if (children != nullptr)
            XFree(children);
        return count > 0;
    }

    // Gives the root-relative pointer position in the POINT type from the win32 header.
    POINT Pointer()
    {
        Window root, child;
        int x = 0, y = 0, wx, wy;
        unsigned int mask;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &mask);
        return POINT{x, y};
    }

    Display* display = nullptr;
    std::vector<Window> hostWindows;
};

TEST_F(SaverTest, ModesThatEndAtOnceExitWithZero)
{
    // Each command line must exit on its own within 10 s with status 0. This includes plain words
    // and /p followed by a large number.
    const std::vector<std::vector<std::string>> commandLines = {
        {"-a"}, {"-A"}, {"/a"}, {"/A"}, {"/x"}, {"hello", "world"}, {"/p", "2147483000"},
    };
    for (const auto& args : commandLines) {
        SCOPED_TRACE(args.front());
        SaverProcess saver(args);
        EXPECT_EQ(saver.WaitForExit(10s), 0);
    }
}

// The program run by the shell with its standard output sent to `output`:
// the exit status and what it wrote on stderr.
std::pair<int, std::string> RunWithOutput(const std::string& args, const std::string& output)
{
    // 2>&1 comes before the output redirection, so the shell points stderr at the pipe first and
    // then sends stdout to output. Only stderr is read back.
    const std::string command = std::string(QUIB_BIN_DIR) + "/quib " + args + " 2>&1 " + output;
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string said;
    char buffer[256];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        said += buffer;
    // A failed popen, or a shell ended by a signal, both come back as status -1.
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, said};
}

TEST_F(SaverTest, CommandLinesItCannotTakeOrAnswersItCannotWriteAreToldOnStderr)
{
    // /dev/full makes writes fail for lack of space, and ">&-" closes stdout so writes fail with a
    // bad descriptor. Both must be reported on stderr with status 1.
    const struct {
        const char* args;
        const char* output;
        int status;
        const char* said;
    } cases[] = {
        {"--help", ">/dev/full", 1, "quib: cannot write to standard output: No space left on device"},
        {"--version", ">&-", 1, "quib: cannot write to standard output: Bad file descriptor"},
        {"--stats", ">/dev/null", 2, "quib: unknown option --stats"},
        {"-bogus", ">/dev/null", 0, "quib: no mode in \"-bogus\", so nothing to do"},
        {"--help", ">/dev/null", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.args) + " " + c.output);
        auto [status, said] = RunWithOutput(c.args, c.output);
        EXPECT_EQ(status, c.status);
        // Only the first line of stderr is compared. An empty expectation means nothing came
        // before the first newline.
        EXPECT_EQ(said.substr(0, said.find('\n')), c.said);
    }
    // Checked once after the loop, so it covers all five runs.
    EXPECT_FALSE(SaverWindowExists(display)) << "--stats starts nothing";
}

// Counting frames and stopping after them is for the benchmark's own build.
TEST_F(SaverTest, TheBenchmarksSettingsDoNotReachTheProgram)
{
#if defined(QUIB_BENCH_BUILD)
    GTEST_SKIP() << "this build is the benchmark's";
#endif
    // Even with a frame count of 3 and a hold of 0 in its environment, the program must still be
    // running after 3 s.
    SaverProcess saver(std::string(QUIB_BIN_DIR) + "/quib", {"/s"}, {"QUIB_BENCH_FRAMES=3", "QUIB_BENCH_HOLD=0"});
    ASSERT_NE(WaitForSaverWindow(display, 20s), 0u);
    ASSERT_NE(WaitForWindowNamed(display, "CubeMap: Environment cube-mapping", 20s), 0u);
    // No value means it had not exited within the 3 s.
    EXPECT_FALSE(saver.WaitForExit(3s).has_value()) << "it runs until a key ends it";
    Xdotool("key Escape");
    EXPECT_EQ(saver.WaitForExit(20s), 0);
}

TEST_F(SaverTest, ConfigureShowsItsMessageUntilDismissed)
{
    // /c, no arguments and -C are all expected to open the message box.
    const std::vector<std::vector<std::string>> commandLines = {{"/c"}, {}, {"-C"}};
    for (const auto& args : commandLines) {
        SCOPED_TRACE(args.empty() ? "(empty)" : args.front());
        SaverProcess saver(args);
        Window box = WaitForWindowNamed(display, "Quib", 10s);
        ASSERT_NE(box, 0u);
        EXPECT_TRUE(saver.Running()) << "the box waits for the user";
        // The box is focused with --sync before Return is sent to it.
        Xdotool("windowfocus --sync " + std::to_string(box));
        Xdotool("key --window " + std::to_string(box) + " Return");
        EXPECT_EQ(saver.WaitForExit(10s), 0);
    }
}

TEST_F(SaverTest, RunningSaverRefusesEveryOtherStartButAPreviewBlocksNothing)
{
    Window host = MakeHostWindow();
    SaverProcess preview({"/p", std::to_string(host)});
    // The preview gets half a second to start before it is checked.
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(preview.Running());

    SaverProcess saver({"/s"});
    ASSERT_NE(WaitForSaverWindow(display, 20s), 0u) << "an open preview does not block a run";

    // Each of these must exit with status 0 while the run goes on, including a second preview of
    // the same host.
    const std::vector<std::vector<std::string>> others = {{"/c"}, {}, {"/s"}, {"-a"}, {"/p", std::to_string(host)}};
    for (const auto& args : others) {
        SCOPED_TRACE(args.empty() ? "(empty)" : args.front());
        SaverProcess second(args);
        EXPECT_EQ(second.WaitForExit(10s), 0);
    }
    EXPECT_TRUE(saver.Running());

    Xdotool("key Escape");
    EXPECT_EQ(saver.WaitForExit(20s), 0);

    // The host closing its window ends the preview.
    XDestroyWindow(display, host);
    XSync(display, False);
    // Cleared so that TearDown does not destroy the window again.
    hostWindows.clear();
    EXPECT_EQ(preview.WaitForExit(10s), 0);
}

TEST_F(SaverTest, APreviewEndsOnATerminationSignal)
{
    Window host = MakeHostWindow();
    SaverProcess preview({"/p", std::to_string(host)});
    auto end = std::chrono::steady_clock::now() + 20s;
    // The preview's window appears as a child of the host, so the signal is sent only once the
    // preview is set up.
    while (!HasChild(host) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(HasChild(host)) << "the preview window opens";
    preview.Signal(SIGTERM);
    EXPECT_EQ(preview.WaitForExit(10s), 0);
}

struct EndCase {
    const char* name;
    std::string xdotoolArgs;  // empty: the window manager's close, or the signal
    int signal = 0;           // what a screensaver host or the session sends
};

TEST_F(SaverTest, RunModeFillsTheScreenAndEndsOnEveryWayOut)
{
    // Cases with neither xdotool arguments nor a signal go to SendDeleteWindow.
    const EndCase cases[] = {
        {"Esc", "key Escape"},        {"Alt+X", "key alt+x"},   {"any other key", "key q"}, {"the wheel", "click 5"},
        {"window manager close", ""}, {"SIGTERM", "", SIGTERM}, {"SIGINT", "", SIGINT},     {"SIGHUP", "", SIGHUP},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer is parked here before each start, and must be back here after each exit.
        Xdotool("mousemove 321 123");
        SaverProcess saver({"/s"});
        Window window = WaitForSaverWindow(display, 20s);
        ASSERT_NE(window, 0u);

        EXPECT_TRUE(CoversTheScreen(window));

        // Moving the pointer never ends the saver.
        Xdotool("mousemove 700 500");
        Xdotool("mousemove 710 520");
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(saver.Running());

        if (c.signal != 0)
            saver.Signal(c.signal);
        else if (c.xdotoolArgs.empty())
            SendDeleteWindow(display, window);
        else
            Xdotool(c.xdotoolArgs);
        // Every way out must give status 0, including the three signals.
        EXPECT_EQ(saver.WaitForExit(20s), 0);
        POINT pointer = Pointer();
        EXPECT_EQ(pointer.x, 321) << "the pointer goes back where it was";
        EXPECT_EQ(pointer.y, 123);
    }
}

TEST_F(SaverTest, ModifierKeysWaitForTheKeyTheyModify)
{
    SaverProcess saver({"/s"});
    ASSERT_NE(WaitForSaverWindow(display, 20s), 0u);
    // The device's objects name the window once the scene is set up.
    ASSERT_NE(WaitForWindowNamed(display, "CubeMap: Environment cube-mapping", 20s), 0u);
    // Shift+S toggles the statistics as S does; a modifier alone decides nothing.
    for (const char* keys : {"shift", "Shift_R", "ctrl", "Control_R", "super", "shift+s", "ctrl+shift"}) {
        SCOPED_TRACE(keys);
        Xdotool(std::string("key ") + keys);
        // Each press gets half a second for the saver to react before it must still be running.
        std::this_thread::sleep_for(500ms);
        ASSERT_TRUE(saver.Running());
    }
    // q is not a modifier, so it ends the saver.
    Xdotool("key q");
    EXPECT_EQ(saver.WaitForExit(20s), 0);
}

TEST_F(SaverTest, RunModeKeepsToTheRefreshRateAndHidesThePointer)
{
    SaverProcess saver({"/s"});
    Window window = WaitForSaverWindow(display, 20s);
    ASSERT_NE(window, 0u);
    // Two moves a few pixels apart give real motion, after which the pointer must stay hidden.
    Xdotool("mousemove 600 400");
    Xdotool("mousemove 610 410");

    // Above 65 frames a second the saver would close itself after five.
    std::this_thread::sleep_for(6500ms);
    EXPECT_TRUE(saver.Running());
    EXPECT_TRUE(SaverWindowExists(display));
    EXPECT_TRUE(PointerHidden(display));

    Xdotool("key Escape");
    EXPECT_EQ(saver.WaitForExit(20s), 0);
}

// Busy threads at normal priority on every core, twice over, while it lives.
class CpuHog {
public:
    CpuHog()
    {
        // Starts twice the hardware thread count, or 2 threads when that count is unknown (0). For
        // example, 8 hardware threads give 16 busy threads.
        for (unsigned i = 0; i < 2 * std::max(1u, std::thread::hardware_concurrency()); ++i)
            threads.emplace_back([this] {
                while (!stop) {
                }
            });
    }
    ~CpuHog()
    {
        // The atomic flag is seen by each spinning thread, and each one is joined before the
        // vector goes.
        stop = true;
        for (std::thread& thread : threads)
            thread.join();
    }

private:
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
};

TEST_F(SaverTest, UnderFullLoadThePictureMovesAndAKeyEndsItPromptly)
{
    SaverProcess saver({"/s"});
    Window window = WaitForSaverWindow(display, 20s);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(CoversTheScreen(window));
    ASSERT_NE(WaitForWindowNamed(display, "CubeMap: Environment cube-mapping", 20s), 0u);
    auto centre = [&] {
        // Grabs the 640x512 area at 320,256 as raw bytes, or an empty string on failure. On a
        // 1280x1024 window this is the middle: (1280-640)/2 = 320 and (1024-512)/2 = 256.
        XImage* image = XGetImage(display, window, 320, 256, 640, 512, AllPlanes, ZPixmap);
        if (image == nullptr)
            return std::string();
        std::string pixels(image->data, static_cast<size_t>(image->bytes_per_line) * image->height);
        XDestroyImage(image);
        return pixels;
    };
    // The first frames, shaders built and all, come before the load.
    std::string previous = centre();
    auto end = std::chrono::steady_clock::now() + 30s;
    // Waits up to 30 s for the first change, so start-up cost is not counted under load.
    while (centre() == previous && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(centre() != previous) << "the picture starts moving";

    CpuHog hog;
    previous = centre();
    // Five shots 2 s apart under load, each of which must differ from the one before.
    for (int shot = 0; shot < 5; ++shot) {
        std::this_thread::sleep_for(2s);
        std::string now = centre();
        EXPECT_TRUE(now != previous) << "the picture moves, shot " << shot;
        previous = now;
    }

    ASSERT_TRUE(Xdotool("key q"));
    // The time is measured from when xdotool returns to the exit.
    auto pressed = std::chrono::steady_clock::now();
    EXPECT_EQ(saver.WaitForExit(20s), 0);
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed);
#if defined(__SANITIZE_ADDRESS__)
    const auto limit = 3000ms;  // the leak check at exit scans the whole heap first
#else
    const auto limit = 500ms;
#endif
    EXPECT_LT(took, limit) << "a key ends it at once, whatever the load; it took " << took.count() << " ms";
}

}  // namespace
