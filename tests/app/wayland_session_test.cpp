// What a Wayland session's environment does to the X11 modes: a video driver
// named in SDL_VIDEODRIVER, and no X display at all (DISPLAY unset, naming no
// server, refusing the connection, or full).
#include "holding_process.h"
#include "private_display.h"
#include "private_x_server.h"
#include "saver_process.h"
#include "test_display.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string builtProgram = std::string(QUIB_BIN_DIR) + "/quib";

std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A display number no server holds.
std::string UnusedDisplayName()
{
    for (int number = 4000;; ++number)
        if (!fs::exists("/tmp/.X" + std::to_string(number) + "-lock") &&
            !fs::exists("/tmp/.X11-unix/X" + std::to_string(number)))
            return XDisplayName(number);
}

// A way for the display to be missing: the environment the program gets, and
// what its message must name as the cause.
struct DisplayFault {
    const char* name;
    std::function<std::vector<std::string>()> environment;
    std::function<std::string()> cause;
};

struct ModeCase {
    std::vector<std::string> args;
    int status;
    const char* text;  // what stderr must hold
};

// Every client slot of a server taken, by a process of its own: the server
// may drop the connection that found it full, and Xlib ends a process then.
unsigned long TakeEveryClientSlot(const std::string& displayName)
{
    unsigned long opened = 0;
    while (opened < 600 && XOpenDisplay(displayName.c_str()) != nullptr)
        ++opened;
    return opened;
}

class NoXDisplay : public ::testing::Test {
protected:
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder = fs::temp_directory_path() / ("quib-no-display-" + std::to_string(getpid()));
};

TEST_F(NoXDisplay, EveryModeThatDrawsSaysWhyAndHowToGoOnAndFails)
{
    fs::create_directories(folder);
    const fs::path serverCookies = folder / "server.auth";
    const fs::path noCookies = folder / "empty.auth";
    std::ofstream(noCookies).close();
    ASSERT_EQ(std::system(("xauth -q -f " + serverCookies.string() +
                           " add :0 MIT-MAGIC-COOKIE-1 00112233445566778899aabbccddeeff 2>/dev/null")
                              .c_str()),
              0);
    PrivateXServer locked("1280x1024x24", {"-auth", serverCookies.string()});
    PrivateXServer full("1280x1024x24", {"-maxclients", "64"});
    ASSERT_FALSE(locked.Name().empty());
    ASSERT_FALSE(full.Name().empty());
    HoldingProcess slots([&] { return TakeEveryClientSlot(full.Name()); });
    ASSERT_GE(slots.Result(), 32u);
    const std::string nowhere = UnusedDisplayName();

    const DisplayFault faults[] = {
        {"DISPLAY unset", [] { return std::vector<std::string>{"DISPLAY"}; },
         [] { return std::string("DISPLAY is not set"); }},
        {"no server", [&] { return std::vector<std::string>{"DISPLAY=" + nowhere}; },
         [&] { return "\"" + nowhere + "\""; }},
        {"a refused XAUTHORITY",
         [&] {
             return std::vector<std::string>{locked.DisplayVariable(), "XAUTHORITY=" + noCookies.string()};
         },
         [&] { return "\"" + locked.Name() + "\""; }},
        {"no free client slot", [&] { return std::vector<std::string>{full.DisplayVariable()}; },
         [&] { return "\"" + full.Name() + "\""; }},
    };
    const ModeCase modes[] = {
        {{"/s"}, 1, "cannot open the X display"},
        {{"/p", "1234"}, 1, "cannot open the X display"},
        {{"-root"}, 1, "cannot open the X display"},
        {{"-window-id", "0x1234"}, 1, "cannot open the X display"},
        // The configure message draws nothing: its text goes to stderr instead of a box.
        {{"/c"}, 0, "It has no settings"},
    };
    const fs::path errorFile = folder / "stderr";
    for (const DisplayFault& fault : faults) {
        for (const ModeCase& mode : modes) {
            std::string commandLine = builtProgram;
            for (const std::string& arg : mode.args)
                commandLine += " " + arg;
            SCOPED_TRACE(std::string(fault.name) + ": " + commandLine);
            SaverProcess saver("/bin/sh", {"-c", "exec " + commandLine + " 2>" + errorFile.string()},
                               fault.environment());
            EXPECT_EQ(saver.WaitForExit(30s), mode.status);
            const std::string errors = ReadFile(errorFile);
            EXPECT_NE(errors.find(mode.text), std::string::npos) << errors;
            if (mode.status != 0) {
                EXPECT_NE(errors.find(fault.cause()), std::string::npos) << "names the cause: " << errors;
                EXPECT_NE(errors.find("quib --layer-shell"), std::string::npos) << "names the remedy: " << errors;
                EXPECT_EQ(errors.find("Direct3D"), std::string::npos) << errors;
            }
        }
    }
}

// Many Wayland sessions export SDL_VIDEODRIVER=wayland; Quib draws through X11 all the same.
TEST(WaylandSession, AVideoDriverNamedInTheEnvironmentDoesNotStopTheX11Modes)
{
    const std::vector<std::string> wayland = {"SDL_VIDEODRIVER=wayland", "WAYLAND_DISPLAY=quib-no-such-compositor"};
    Display* display = TestDisplay();
    ASSERT_NE(display, nullptr);
    {
        SaverProcess saver(builtProgram, {"/s"}, wayland);
        ASSERT_NE(WaitForSaverWindow(display, 30s), 0u) << "full screen";
        Xdotool("key q");
        EXPECT_EQ(saver.WaitForExit(20s), 0);
    }
    {
        Window host = XCreateSimpleWindow(display, DefaultRootWindow(display), 100, 100, 320, 240, 0, 0, 0);
        XMapWindow(display, host);
        XSync(display, False);
        SaverProcess saver(builtProgram, {"-window-id", std::to_string(host)}, wayland);
        bool drawing = false;
        for (auto end = std::chrono::steady_clock::now() + 30s;
             !drawing && saver.Running() && std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(50ms))
            drawing = HasChildWindow(display, host);
        EXPECT_TRUE(drawing) << "host mode draws into the window";
        saver.Signal(SIGTERM);
        saver.WaitForExit(20s);
        XDestroyWindow(display, host);
        XSync(display, False);
    }
}

}  // namespace
