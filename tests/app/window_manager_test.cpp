// The run mode under a real window manager (openbox on a display of the
// test's own): the windowed mode's frame, and giving the desktop back when the
// full-screen window loses the focus or is minimised.
#include "platform/win32/windows.h"

// gtest before Xlib, whose macros (None, Bool) clash with its names.
#include "saver_process.h"

#include "private_display.h"
#include "screen_probe.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstring>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

class WindowManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(screen.Name().empty()) << screen.Failure();
        display = screen.Connection();
        // The saver's window may go at any moment; asking about it then is no fault.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }

    long Property(Window window, const char* name, Atom type, int index)
    {
        Atom actualType;
        int format;
        unsigned long count, remaining;
        unsigned char* data = nullptr;
        long value = -1;
        if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 16, False, type, &actualType,
                               &format, &count, &remaining, &data) == Success &&
            data != nullptr && format == 32 && static_cast<int>(count) > index)
            value = reinterpret_cast<long*>(data)[index];
        if (data != nullptr)
            XFree(data);
        return value;
    }

    bool Named(Window window, const char* name)
    {
        char* title = nullptr;
        bool named = XFetchName(display, window, &title) != 0 && title != nullptr && std::strcmp(title, name) == 0;
        if (title != nullptr)
            XFree(title);
        return named;
    }

    bool Iconic(Window window)
    {
        Atom state = XInternAtom(display, "WM_STATE", False);
        return Property(window, "WM_STATE", state, 0) == IconicState;
    }

    XWindowAttributes Attributes(Window window)
    {
        XSync(display, False);
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, window, &attributes);
        return attributes;
    }

    bool CoversTheScreen(Window window)
    {
        XWindowAttributes attributes = Attributes(window);
        return attributes.map_state == IsViewable && attributes.width == 1280 && attributes.height == 1024;
    }

    // Whether some client, the saver, holds the pointer. The probe holds it
    // for a moment itself, which a grab by the saver at that moment would
    // meet; so it is asked rarely, and once the saver has settled.
    bool PointerHeldByAnother()
    {
        std::this_thread::sleep_for(400ms);
        int result = XGrabPointer(display, DefaultRootWindow(display), False, 0, GrabModeAsync, GrabModeAsync, None,
                                  None, CurrentTime);
        if (result == GrabSuccess)
            XUngrabPointer(display, CurrentTime);
        XSync(display, False);
        return result == AlreadyGrabbed;
    }

    // The window manager's frame around a client window: its child of the root.
    Window FrameOf(Window window)
    {
        for (;;) {
            Window root, parent;
            Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
                return 0;
            if (children != nullptr)
                XFree(children);
            if (parent == root)
                return window;
            window = parent;
        }
    }

    // A message box of the program, inside the window manager's frame.
    bool MessageBoxShown(Window parent = 0, int depth = 3)
    {
        Window root, parentOfParent;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, parent != 0 ? parent : DefaultRootWindow(display), &root, &parentOfParent, &children,
                       &count) == 0)
            return false;
        bool found = false;
        for (unsigned int i = 0; i < count && !found; ++i) {
            XClassHint hint{};
            if (XGetClassHint(display, children[i], &hint) != 0) {
                found = hint.res_name != nullptr && std::strcmp(hint.res_name, "message-box") == 0;
                XFree(hint.res_name);
                XFree(hint.res_class);
            }
            if (!found && depth > 1)
                found = MessageBoxShown(children[i], depth - 1);
        }
        if (children != nullptr)
            XFree(children);
        return found;
    }

    // Rows from the first to the last that hold yellow pixels of the
    // statistics line, in the window's top left corner; 0 without any.
    int StatisticsLineHeight(Window window)
    {
        XImage* image = XGetImage(display, window, 0, 0, 300, 40, AllPlanes, ZPixmap);
        if (image == nullptr)
            return 0;
        int first = -1, last = -1;
        for (int y = 0; y < image->height; ++y) {
            int yellow = 0;
            for (int x = 0; x < image->width; ++x) {
                unsigned long pixel = XGetPixel(image, x, y);
                int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
                if (r > 200 && g > 200 && b < 80)
                    ++yellow;
            }
            if (yellow >= 2) {
                first = first < 0 ? y : first;
                last = y;
            }
        }
        XDestroyImage(image);
        return first < 0 ? 0 : last - first + 1;
    }

    PrivateDisplay screen{PrivateDisplay::Kind::XvfbWithOpenbox};
    Display* display = nullptr;
};

TEST_F(WindowManagerTest, WindowedModeHasAFrameAndADragResizeResetsTheDevice)
{
    SaverProcess saver({"/s"});
    Window window = WaitForFramedSaverWindow(display, 30000);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(WaitUntil([&] { return CoversTheScreen(window); }, 20s));
    Xdotool("key s");
    int fullScreenLine = 0;
    ASSERT_TRUE(WaitUntil([&] { return (fullScreenLine = StatisticsLineHeight(window)) > 0; }, 20s))
        << "the statistics line shows";

    Xdotool("key alt+Return");
    EXPECT_TRUE(WaitUntil([&] { return Property(window, "_NET_FRAME_EXTENTS", XA_CARDINAL, 2) > 0; }, 20s))
        << "the windowed mode has a title bar";

    // Make the frame's bottom right corner reachable; the switch, slow under
    // load, may still put the window back where it was windowed before.
    XWindowAttributes frame{};
    ASSERT_TRUE(WaitUntil(
        [&] {
            Xdotool("windowsize " + std::to_string(window) + " 900 700");
            std::this_thread::sleep_for(2s);
            frame = Attributes(FrameOf(window));
            return frame.width < 1000 && frame.height < 800;
        },
        60s));
    // The saver puts the pointer back in the middle of its window at every
    // frame: a hand that grabs the corner must be quick, and then the drag pauses it.
    int cornerX = frame.x + frame.width - 2, cornerY = frame.y + frame.height - 2;
    Xdotool("mousemove " + std::to_string(cornerX) + " " + std::to_string(cornerY) + " mousedown 1 mousemove " +
            std::to_string(cornerX - 10) + " " + std::to_string(cornerY - 10));
    for (int step = 1; step <= 10; ++step)
        Xdotool("mousemove " + std::to_string(cornerX - 30 * step) + " " + std::to_string(cornerY - 20 * step));
    Xdotool("mouseup 1");
    EXPECT_TRUE(WaitUntil([&] { return Attributes(window).width < 700; }, 20s))
        << "the drag from " << cornerX << "," << cornerY << " resized the window, now " << Attributes(window).width
        << "x" << Attributes(window).height;

    // A back buffer left at its old size would be squeezed into the window, text and all.
    EXPECT_TRUE(WaitUntil([&] { return std::abs(StatisticsLineHeight(window) - fullScreenLine) <= 1; }, 20s))
        << "line height " << StatisticsLineHeight(window) << ", full screen " << fullScreenLine;
    EXPECT_TRUE(saver.Running());

    Xdotool("key Escape");
    EXPECT_EQ(saver.WaitForExit(20s), 0);
}

struct AwayCase {
    const char* name;
    bool otherWindowTakesFocus;  // otherwise the saver's window is minimised
};

TEST_F(WindowManagerTest, FullScreenGivesTheDesktopBackAndTakesItAgainOnReturn)
{
    const AwayCase cases[] = {{"another window takes the focus", true}, {"minimised", false}};
    for (const AwayCase& c : cases) {
        SCOPED_TRACE(c.name);
        SaverProcess saver({"/s"});
        Window window = WaitForFramedSaverWindow(display, 30000);
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(WaitUntil([&] { return CoversTheScreen(window); }, 20s));
        // The device's objects name the window after the start confined the pointer.
        ASSERT_TRUE(WaitUntil([&] { return Named(window, "CubeMap: Environment cube-mapping"); }, 20s));
        ASSERT_TRUE(PointerHeldByAnother());

        Window other = 0;
        if (c.otherWindowTakesFocus) {
            other = XCreateSimpleWindow(display, DefaultRootWindow(display), 100, 100, 300, 200, 0, 0, 0);
            XMapWindow(display, other);
            XSync(display, False);
            Xdotool("windowactivate " + std::to_string(other));
        } else {
            Xdotool("windowminimize " + std::to_string(window));
        }
        EXPECT_TRUE(WaitUntil([&] { return Iconic(window); }, 20s)) << "the saver's window is minimised";
        EXPECT_TRUE(WaitUntil([&] { return !PointerHeldByAnother(); }, 20s)) << "the pointer is free";
        ASSERT_TRUE(saver.Running());

        Xdotool("windowactivate " + std::to_string(window));
        EXPECT_TRUE(WaitUntil([&] { return CoversTheScreen(window); }, 20s)) << "full screen again";
        EXPECT_TRUE(WaitUntil([&] { return PointerHeldByAnother(); }, 20s)) << "the pointer is confined again";

        Xdotool("key q");
        EXPECT_EQ(saver.WaitForExit(20s), 0);
        if (other != 0)
            XDestroyWindow(display, other);
        XSync(display, False);
    }
}

TEST_F(WindowManagerTest, AWindowResizedWhileWindowedComesBackFullScreenFromTheTaskbar)
{
    SaverProcess saver({"/s"});
    Window window = WaitForFramedSaverWindow(display, 30000);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(WaitUntil([&] { return Named(window, "CubeMap: Environment cube-mapping"); }, 20s));
    ASSERT_TRUE(WaitUntil([&] { return CoversTheScreen(window); }, 20s));

    Xdotool("key alt+Return");
    ASSERT_TRUE(WaitUntil([&] { return Property(window, "_NET_FRAME_EXTENTS", XA_CARDINAL, 2) > 0; }, 20s));
    ASSERT_TRUE(WaitUntil(
        [&] {
            Xdotool("windowsize " + std::to_string(window) + " 500 400");
            XWindowAttributes attributes = Attributes(window);
            return attributes.width == 500 && attributes.height == 400;
        },
        20s));
    Xdotool("key alt+Return");
    ASSERT_TRUE(WaitUntil([&] { return CoversTheScreen(window); }, 20s)) << "full screen again";
    ASSERT_TRUE(Moves(display, {440, 312, 400, 400}, 20s)) << "the scene goes on full screen";

    // Back from the taskbar, the window's size differs from the device's.
    Xdotool("windowminimize " + std::to_string(window));
    ASSERT_TRUE(WaitUntil([&] { return Iconic(window); }, 20s));
    Xdotool("windowsize " + std::to_string(window) + " 500 400");
    // Openbox may drop an activation that comes while it still hides the window.
    EXPECT_TRUE(WaitUntil(
        [&] {
            if (Iconic(window))
                Xdotool("windowactivate " + std::to_string(window));
            return CoversTheScreen(window) && !Iconic(window);
        },
        20s))
        << "full screen after the restore";
    EXPECT_TRUE(Moves(display, {440, 312, 400, 400}, 20s)) << "the scene goes on";
    EXPECT_FALSE(MessageBoxShown()) << "no message about the device";
    ASSERT_TRUE(saver.Running());

    Xdotool("key q");
    EXPECT_EQ(saver.WaitForExit(20s), 0);
}

TEST_F(WindowManagerTest, APointerHeldByAnotherClientIsTakenOnceLetGo)
{
    Display* other = XOpenDisplay(screen.Name().c_str());
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(
        XGrabPointer(other, DefaultRootWindow(other), False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
        GrabSuccess);
    XSync(other, False);

    SaverProcess saver({"/s"});
    Window window = WaitForFramedSaverWindow(display, 30000);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(WaitUntil([&] { return Named(window, "CubeMap: Environment cube-mapping"); }, 20s));
    ASSERT_TRUE(WaitUntil([&] { return CoversTheScreen(window); }, 20s));
    XUngrabPointer(other, CurrentTime);
    XCloseDisplay(other);

    EXPECT_TRUE(WaitUntil([&] { return PointerHeldByAnother(); }, 20s)) << "the saver takes the pointer once free";
    Xdotool("key q");
    EXPECT_EQ(saver.WaitForExit(20s), 0);
}

// A session that starts `quib -root` before its window manager: the scene
// takes the root's place, and the desktop's own bindings work over it.
TEST(RootWindowTest, AWindowManagerStartedLaterStillOpensItsDesktopMenu)
{
    PrivateDisplay screen(PrivateDisplay::Kind::Xvfb);
    ASSERT_FALSE(screen.Name().empty()) << screen.Failure();
    Display* display = screen.Connection();
    SaverProcess saver({"-root"});
    ASSERT_TRUE(Moves(display, {0, 0, 1280, 1024}, 60s)) << "the scene swims";
    ASSERT_TRUE(screen.StartWindowManager());

    // Openbox opens its menu at the pointer on a right click on the desktop:
    // then the top window there is one with its corner at the pointer.
    auto menuShown = [&] {
        Window root, parent;
        Window* children = nullptr;
        unsigned int count = 0;
        bool shown = false;
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
        for (unsigned int i = count; i-- > 0;) {
            XWindowAttributes attributes{};
            if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable ||
                attributes.x > 600 || attributes.y > 500 || attributes.x + attributes.width <= 600 ||
                attributes.y + attributes.height <= 500)
                continue;
            shown = attributes.x == 600 && attributes.y == 500;
            break;
        }
        if (children != nullptr)
            XFree(children);
        return shown;
    };
    // A window manager that has only just started may miss the first click;
    // a person would click again.
    bool shown = false;
    for (int click = 0; click < 4 && !shown; ++click) {
        Xdotool("mousemove 600 500 click 3");
        shown = WaitUntil(menuShown, 5s);
        if (!shown)
            Xdotool("key Escape");
    }
    EXPECT_TRUE(shown) << "the desktop menu shows over the scene";
    Xdotool("key Escape");
    EXPECT_TRUE(saver.Running());
}

}  // namespace
