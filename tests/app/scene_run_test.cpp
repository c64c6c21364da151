// The screensaver as a person meets it: the real program on the X display,
// looked at through screenshots and driven with xdotool.
#include "saver_process.h"

#include "platform/d3dx9/png_files.h"

#include <X11/Xutil.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct Pixel {
    int r, g, b;
};

class SceneRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        Xdotool("mousemove 100 100");
    }
    void TearDown() override
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }

    // Counts the pixels of a screen rectangle that pass the test.
    int Count(int x, int y, int width, int height, const std::function<bool(Pixel)>& test)
    {
        XImage* image =
            XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (image == nullptr)
            return -1;
        int count = 0;
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px) {
                unsigned long value = XGetPixel(image, px, py);
                count += test({int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF)});
            }
        XDestroyImage(image);
        return count;
    }
    int ScreenWidth() { return DisplayWidth(display, DefaultScreen(display)); }
    int ScreenHeight() { return DisplayHeight(display, DefaultScreen(display)); }

    // The window's title as the window manager shows it: the UTF-8 name that
    // SDL sets, else the plain one.
    std::string TitleOf(Window window)
    {
        std::string title;
        Atom type;
        int format;
        unsigned long items, left;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 256, False,
                               XInternAtom(display, "UTF8_STRING", False), &type, &format, &items, &left,
                               &data) == Success &&
            data != nullptr)
            title.assign(reinterpret_cast<char*>(data), items);
        XFree(data);
        char* name = nullptr;
        if (title.empty() && XFetchName(display, window, &name) && name != nullptr)
            title = name;
        XFree(name);
        return title;
    }

    // The first frames take a while to come under a software renderer (and
    // longer in a sanitizer build): wait until the screen's centre is drawn.
    bool WaitForScene()
    {
        auto end = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < end) {
            if (Count(ScreenWidth() / 2 - 50, ScreenHeight() / 2 - 50, 100, 100,
                      [](Pixel p) { return p.r + p.g + p.b >= 30; }) > 5000)
                return true;
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }

    // The statistics line's yellow pixels at the top left, once the screen
    // shows (shown) or no longer shows (hidden) it, or after 10 s.
    int WaitForStatsLine(bool shown)
    {
        auto end = std::chrono::steady_clock::now() + 10s;
        for (;;) {
            const int yellow = Count(0, 0, 200, 20, StatsYellow);
            if ((shown ? yellow > 40 : yellow == 0) || std::chrono::steady_clock::now() >= end)
                return yellow;
            std::this_thread::sleep_for(50ms);
        }
    }

    static bool StatsYellow(Pixel p) { return p.r > 200 && p.g > 200 && p.b < 40; }

    Display* display = nullptr;
};

TEST_F(SceneRun, ShowsTheRoomAndAnswersKeysButtonsAndPointer)
{
    SaverProcess saver({"/s"});
    ASSERT_NE(WaitForSaverWindow(display, 20s), 0u);
    ASSERT_TRUE(WaitForScene());
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(saver.Running());

    // The room's pictures fill the whole screen: no clear colour, no black.
    const int width = ScreenWidth(), height = ScreenHeight();
    EXPECT_EQ(Count(0, 0, width, height, [](Pixel p) { return p.r == 0 && p.g == 0 && p.b == 255; }), 0);
    EXPECT_LT(Count(0, 0, width, height, [](Pixel p) { return p.r + p.g + p.b < 30; }), width * height / 100);
    EXPECT_EQ(Count(0, 0, 200, 20, StatsYellow), 0) << "the statistics start hidden";

    // Neither moving the pointer nor holding a button ends it.
    Xdotool("mousemove 500 400");
    Xdotool("mousemove 520 430");
    Xdotool("mousedown 1");
    std::this_thread::sleep_for(500ms);
    Xdotool("mouseup 1");
    Xdotool("mousedown 3");
    std::this_thread::sleep_for(300ms);
    Xdotool("mouseup 3");
    ASSERT_TRUE(saver.Running());

    // S shows the yellow statistics line at the top left, S again hides it.
    Xdotool("key s");
    EXPECT_GT(WaitForStatsLine(true), 40);
    Xdotool("key s");
    EXPECT_EQ(WaitForStatsLine(false), 0);
    ASSERT_TRUE(saver.Running());

    Xdotool("key q");
    EXPECT_EQ(saver.WaitForExit(20s), 0);
}

TEST_F(SceneRun, EndsOnATurnOfTheWheel)
{
    SaverProcess saver({"/s"});
    ASSERT_NE(WaitForSaverWindow(display, 20s), 0u);
    ASSERT_TRUE(WaitForScene());
    Xdotool("click 5");
    EXPECT_EQ(saver.WaitForExit(20s), 0);
}

// Six pictures as large as the program takes, which take many seconds to read.
class LargePictures : public SceneRun {
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/quib-large-XXXXXX";
        config = mkdtemp(pattern);
        fs::create_directories(config / "quib");
        const std::vector<unsigned char> png =
            EncodePng(6400, 6400, [](unsigned x, unsigned y) { return (x / 64 + y / 64) % 2 ? 0x3060C0u : 0xC0A040u; });
        for (const char* name : {"kita", "minami", "higashi", "nishi", "yuka", "tenjo"})
            std::ofstream(config / "quib" / (std::string(name) + ".png"), std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    static void TearDownTestSuite() { fs::remove_all(config); }
    static fs::path config;
};
fs::path LargePictures::config;

TEST_F(LargePictures, AKeyOrACloseSignalEndsTheProgramWhileTheyLoad)
{
    const struct {
        const char* name;
        int signal;  // else Escape
    } cases[] = {{"Escape", 0}, {"SIGTERM", SIGTERM}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Xdotool("mousemove 321 123");
        SaverProcess saver(std::string(QUIB_BIN_DIR) + "/quib", {"/s"}, {"XDG_CONFIG_HOME=" + config.string()});
        ASSERT_NE(WaitForSaverWindow(display, 20s), 0u);
        Xdotool("mousemove 700 500");
        std::this_thread::sleep_for(1s);
        if (c.signal != 0)
            saver.Signal(c.signal);
        else
            Xdotool("key Escape");
        // The six take tens of seconds; heard, the request ends it in well under one.
        EXPECT_EQ(saver.WaitForExit(8s), 0);
        Window root, child;
        int x = 0, y = 0, wx, wy;
        unsigned int mask;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &mask);
        EXPECT_EQ(x, 321) << "the pointer goes back where it was";
        EXPECT_EQ(y, 123);
    }
}

// A copy of the program beside its pictures, one of them spoiled.
struct BadPictureCase {
    const char* name;
    bool removed;  // else overwritten with text
};
void PrintTo(const BadPictureCase& c, std::ostream* out)
{
    *out << c.name;
}

class BadPicture : public SceneRun, public ::testing::WithParamInterface<BadPictureCase> {
protected:
    void SetUp() override
    {
        SceneRun::SetUp();
        char pattern[] = "/tmp/quib-copy-XXXXXX";
        folder = mkdtemp(pattern);
        for (const char* file : {"quib", "kita.jpg", "minami.jpg", "higashi.jpg", "nishi.jpg", "yuka.jpg", "tenjo.jpg"})
            fs::copy_file(fs::path(QUIB_BIN_DIR) / file, folder / file);
    }
    void TearDown() override
    {
        fs::remove_all(folder);
        SceneRun::TearDown();
    }
    fs::path folder;
};

TEST_P(BadPicture, EndsTheProgramWithItsMessageAndExitCodeZero)
{
    if (GetParam().removed)
        fs::remove(folder / "nishi.jpg");
    else
        std::ofstream(folder / "nishi.jpg", std::ios::trunc) << "not a picture";

    // The box shares its title with the program's own full-screen window.
    auto messageBox = [&]() -> Window {
        Window root = DefaultRootWindow(display), parent, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (XQueryTree(display, root, &root, &parent, &children, &count) != 0) {
            for (unsigned int i = 0; i < count; ++i) {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
                    attributes.width < ScreenWidth() && TitleOf(children[i]) == "Quib")
                    found = children[i];
            }
            XFree(children);
        }
        return found;
    };
    auto waitForMessageBox = [&](std::chrono::seconds limit) {
        auto end = std::chrono::steady_clock::now() + limit;
        Window box = 0;
        while (box == 0 && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(100ms);
            box = messageBox();
        }
        return box;
    };

    SaverProcess saver((folder / "quib").string(), {"/s"});
    // The device start fails on every device it tries; each failure that
    // reaches the user is a box to close, the last one fatal.
    int boxes = 0;
    while (saver.Running() && boxes < 4) {
        Window box = waitForMessageBox(15s);
        if (box == 0)
            break;
        ++boxes;
        Xdotool("windowfocus --sync " + std::to_string(box));
        Xdotool("key --window " + std::to_string(box) + " Return");
        std::this_thread::sleep_for(500ms);
    }
    EXPECT_GE(boxes, 1);
    EXPECT_EQ(saver.WaitForExit(20s), 0);
    EXPECT_FALSE(SaverWindowExists(display));
}

INSTANTIATE_TEST_SUITE_P(West, BadPicture,
                         ::testing::Values(BadPictureCase{"Missing", true}, BadPictureCase{"Corrupt", false}),
                         [](const ::testing::TestParamInfo<BadPictureCase>& paramInfo) {
                             return paramInfo.param.name;
                         });

}  // namespace
