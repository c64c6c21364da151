// Host mode as xscreensaver and xsecurelock use it: the real program drawing
// into a window of another client (this test's), looked at on the screen.
#include "saver_process.h"
#include "screen_probe.h"
#include "test_display.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr unsigned long magenta = 0xFF00FF;

using Rect = ScreenRect;

Window MakeWindow(Display* display, Rect area)
{
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), area.x, area.y, area.width, area.height, 0,
                                        0, magenta);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;  // placed exactly, whatever window manager runs
    XChangeWindowAttributes(display, window, CWOverrideRedirect, &attributes);
    XMapRaised(display, window);
    XSync(display, False);
    return window;
}

class HostModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = TestDisplay();
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override
    {
        if (host != 0)
            XDestroyWindow(display, host);
        XSync(display, False);
        unsetenv("XSCREENSAVER_WINDOW");
    }

    // The host's window: plain magenta, so that every pixel Quib draws shows.
    Window MakeHost(Rect area)
    {
        host = MakeWindow(display, area);
        return host;
    }

    std::vector<unsigned long> Pixels(Rect area) { return ScreenPixels(display, area); }

    int CountMagenta(Rect area)
    {
        int count = 0;
        for (unsigned long pixel : Pixels(area))
            count += pixel == magenta;
        return count;
    }

    // True once the whole area is drawn over (no magenta left).
    bool WaitUntilDrawn(Rect area, std::chrono::milliseconds limit)
    {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (CountMagenta(area) == 0)
                return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    std::pair<int, int> Pointer()
    {
        Window root, child;
        int x = 0, y = 0, wx, wy;
        unsigned int mask;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &mask);
        return {x, y};
    }

    // Quib's window inside the host, or 0.
    Window EmbeddedWindow()
    {
        Window root, parent;
        Window* children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (XQueryTree(display, host, &root, &parent, &children, &count) && count > 0)
            found = children[0];
        if (children != nullptr)
            XFree(children);
        return found;
    }

    bool EmbeddedWindowHasSize(int width, int height, std::chrono::milliseconds limit)
    {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            XWindowAttributes attributes{};
            Window embedded = EmbeddedWindow();
            if (embedded != 0 && XGetWindowAttributes(display, embedded, &attributes) && attributes.width == width &&
                attributes.height == height)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    Display* display = nullptr;
    Window host = 0;
};

struct HostCase {
    const char* name;
    std::function<std::string(Window)> environment;  // XSCREENSAVER_WINDOW, empty for none
    std::function<std::vector<std::string>(Window)> args;
    bool showsFps = false;
};

// The statistics line is yellow text at the top left.
int YellowPixels(const std::vector<unsigned long>& pixels)
{
    int count = 0;
    for (unsigned long pixel : pixels)
        count += (pixel >> 16) > 220 && ((pixel >> 8) & 0xFF) > 220 && (pixel & 0xFF) < 60;
    return count;
}

TEST_F(HostModeTest, DrawsTheMovingSceneInsideTheHostWindowOnlyAndLeavesInputAlone)
{
    const HostCase cases[] = {
        {"XSCREENSAVER_WINDOW in decimal", [](Window w) { return std::to_string(w); },
         [](Window) { return std::vector<std::string>{}; }},
        {"XSCREENSAVER_WINDOW in hex with -fps",
         [](Window w) {
             char hex[32];
             std::snprintf(hex, sizeof hex, "0x%lx", w);
             return std::string(hex);
         },
         [](Window) { return std::vector<std::string>{"-fps"}; }, true},
        {"-window-id", [](Window) { return std::string(); },
         [](Window w) {
             return std::vector<std::string>{"-window-id", std::to_string(w)};
         }},
    };
    const Rect area{140, 100, 400, 300};
    const Rect grown{140, 100, 520, 380};
    const Rect outside{0, 0, 1280, 90};
    for (const HostCase& c : cases) {
        SCOPED_TRACE(c.name);
        Xdotool("mousemove 300 250");  // over the host's window
        Window window = MakeHost(area);
        std::vector<unsigned long> outsideBefore = Pixels(outside);
        Window focusBefore = 0;
        int revert = 0;
        XGetInputFocus(display, &focusBefore, &revert);

        if (std::string value = c.environment(window); !value.empty())
            setenv("XSCREENSAVER_WINDOW", value.c_str(), 1);
        SaverProcess saver(c.args(window));
        unsetenv("XSCREENSAVER_WINDOW");

        ASSERT_TRUE(WaitUntilDrawn(area, 30s)) << CountMagenta(area) << " host pixels never drawn";
        EXPECT_TRUE(Moves(display, area, 10s)) << "the creature swims and the camera moves";
        if (c.showsFps) {
            EXPECT_GT(YellowPixels(Pixels({area.x, area.y, 160, 16})), 20) << "-fps shows the statistics line";
        }
        EXPECT_EQ(Pixels(outside), outsideBefore) << "nothing drawn outside the host's window";

        // The host owns the pointer and the keyboard.
        EXPECT_EQ(Pointer(), std::make_pair(300, 250)) << "the pointer stays where it was";
        EXPECT_FALSE(PointerHidden(display));
        Window focusNow = 0;
        XGetInputFocus(display, &focusNow, &revert);
        EXPECT_EQ(focusNow, focusBefore) << "the focus stays where it was";
        EXPECT_EQ(XGrabPointer(display, DefaultRootWindow(display), False, ButtonPressMask, GrabModeAsync,
                               GrabModeAsync, None, None, CurrentTime),
                  GrabSuccess);
        EXPECT_EQ(XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync, CurrentTime),
                  GrabSuccess);
        XUngrabPointer(display, CurrentTime);
        XUngrabKeyboard(display, CurrentTime);
        Xdotool("mousemove 320 270");
        Xdotool("key q");
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(saver.Running()) << "keys and the mouse are the host's to act on";

        // The host's window grows: Quib follows with a device of the new size.
        XResizeWindow(display, window, unsigned(grown.width), unsigned(grown.height));
        XSync(display, False);
        EXPECT_TRUE(EmbeddedWindowHasSize(grown.width, grown.height, 10s));
        std::this_thread::sleep_for(1s);
        EXPECT_EQ(CountMagenta(grown), 0);
        EXPECT_TRUE(Moves(display, grown, 10s)) << "the scene goes on moving at the new size";
        EXPECT_TRUE(saver.Running());

        saver.Signal(SIGTERM);
        EXPECT_EQ(saver.WaitForExit(1s), 128 + SIGTERM) << "SIGTERM ends it within a second, by the signal";
        XDestroyWindow(display, window);
        host = 0;
    }
}

TEST_F(HostModeTest, SignalsEndItAndABadWindowIsReportedWithoutADialog)
{
    for (int number : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        Window window = MakeHost({100, 100, 200, 150});
        SaverProcess saver({"-window-id", std::to_string(window)});
        ASSERT_TRUE(WaitUntilDrawn({100, 100, 200, 150}, 30s));
        saver.Signal(number);
        EXPECT_EQ(saver.WaitForExit(1s), 128 + number);
        XDestroyWindow(display, window);
        host = 0;
    }
    // A window that does not exist, and an id that is not one: exit 1, no box.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"-window-id", "0x7ffffff0"}, {"-window-id", "banana"}}) {
        SCOPED_TRACE(args.back());
        SaverProcess saver(args);
        EXPECT_EQ(saver.WaitForExit(10s), 1);
        EXPECT_EQ(WaitForWindowNamed(display, "Quib", 500ms), 0u);
    }
}

// Mean colours of a grid of blocks, a coarse picture that a shift of a few
// pixels hardly changes.
std::vector<double> BlockMeans(const std::vector<unsigned long>& pixels, Rect area)
{
    constexpr int blocks = 4;
    std::vector<double> means(blocks * blocks * 3, 0.0);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            unsigned long pixel = pixels[size_t(y) * size_t(area.width) + size_t(x)];
            size_t block = size_t(y * blocks / area.height * blocks + x * blocks / area.width) * 3;
            for (int channel = 0; channel < 3; ++channel)
                means[block + size_t(channel)] += double((pixel >> (16 - 8 * channel)) & 0xFF);
        }
    for (double& mean : means)
        mean /= double(area.width / blocks * (area.height / blocks));
    return means;
}

// A host starts one copy per monitor, all in the same second: each shows a
// scene of its own, not the same creature and camera a few frames apart.
TEST_F(HostModeTest, CopiesStartedInTheSameSecondShowScenesOfTheirOwn)
{
    const Rect areas[2] = {{0, 0, 320, 240}, {400, 0, 320, 240}};
    Window windows[2] = {MakeWindow(display, areas[0]), MakeWindow(display, areas[1])};
    // Just after a second begins, so that both copies seed within it.
    while (std::chrono::system_clock::now().time_since_epoch() % 1s > 100ms)
        std::this_thread::sleep_for(20ms);
    SaverProcess first({"-window-id", std::to_string(windows[0])});
    SaverProcess second({"-window-id", std::to_string(windows[1])});
    // Two copies load at once: twice the work of one.
    for (const Rect& area : areas)
        ASSERT_TRUE(WaitUntilDrawn(area, 60s));

    // Two scenes of their own may look alike for a moment, not for seconds.
    double largest = 0;
    for (int look = 0; look < 3; ++look) {
        std::this_thread::sleep_for(1s);
        std::vector<double> means[2] = {BlockMeans(Pixels(areas[0]), areas[0]), BlockMeans(Pixels(areas[1]), areas[1])};
        for (size_t i = 0; i < means[0].size(); ++i)
            largest = std::max(largest, std::abs(means[0][i] - means[1][i]));
    }
    // Seen on this display: at most 8 for copies of one seed, 79 to 149 for two seeds.
    EXPECT_GT(largest, 40.0) << "the two copies show the same picture";
    for (Window window : windows)
        XDestroyWindow(display, window);
    XSync(display, False);
}

TEST_F(HostModeTest, TheHostClosingItsWindowEndsTheSaver)
{
    Window window = MakeHost({100, 100, 200, 150});
    SaverProcess saver({"-window-id", std::to_string(window)});
    ASSERT_TRUE(WaitUntilDrawn({100, 100, 200, 150}, 30s));
    XDestroyWindow(display, window);
    XSync(display, False);
    host = 0;
    EXPECT_EQ(saver.WaitForExit(10s), 0);
}

}  // namespace
