/*
 * Feeds argument lists and the XSCREENSAVER_WINDOW value to ReadHostRequest, and checks the host
 * window, frame-rate flag, layer-shell flag, pid file and error it reports. ParseWindowId is then
 * checked on its own. Host switches take one dash or two. The environment value counts only with
 * -root or when no mode switch is given, and an explicit -window-id wins over it. Saver switches
 * such as /s, /p and -c keep the request unhosted.
 */
#include "shell/host_request.h"

#include <gtest/gtest.h>

namespace {

// One expected reading. For the error, only whether it is empty is compared, not its wording.
struct RequestCase {
    std::vector<std::string> args;
    const char* environment;  // XSCREENSAVER_WINDOW, or null when unset
    bool hosted;
    unsigned long window;
    bool showFps;
    bool error;
};

TEST(HostRequestTest, HostSwitchesAndTheEnvironmentChooseTheWindow)
{
    const RequestCase cases[] = {
        // The saver's own modes stay as they are.
        {{}, nullptr, false, 0, false, false},
        {{"/s"}, nullptr, false, 0, false, false},
        {{"-fps"}, nullptr, false, 0, false, false},
        {{"/s"}, "4242", false, 0, false, false},
        {{"/p", "77"}, "0x2a", false, 0, false, false},
        {{"-c"}, "4242", false, 0, false, false},
        // Host switches.
        {{"-root"}, nullptr, true, 0, false, false},
        {{"-root", "-fps"}, nullptr, true, 0, true, false},
        {{"-window-id", "4242"}, nullptr, true, 4242, false, false},
        {{"-window-id", "0x1A00003"}, nullptr, true, 0x1A00003, false, false},
        {{"-fps", "-window-id", "0x2a"}, "99", true, 0x2a, true, false},
        {{"-window-id", "0x2a", "/s"}, nullptr, true, 0x2a, false, false},
        // xscreensaver writes two dashes.
        {{"--root", "--fps"}, nullptr, true, 0, true, false},
        {{"--window-id", "0x2a"}, nullptr, true, 0x2a, false, false},
        // xscreensaver names each monitor's window for -root.
        {{"-root"}, "0x400007", true, 0x400007, false, false},
        {{"-root"}, "", true, 0, false, false},
        // The environment alone, when no mode is named.
        {{}, "4242", true, 4242, false, false},
        {{}, "0x2a", true, 0x2a, false, false},
        {{"-fps"}, "0X2A", true, 0x2a, true, false},
        // Ids that are not numbers are reported.
        {{"-window-id"}, nullptr, true, 0, false, true},
        {{"-window-id", "abc"}, nullptr, true, 0, false, true},
        {{}, "0x", true, 0, false, true},
        {{"-root"}, "12ab", true, 0, false, true},
    };
    // The trace names the environment value and each argument, so a failing row can be found among
    // the cases.
    for (const RequestCase& c : cases) {
        std::string trace = c.environment ? std::string("env=") + c.environment : "no env";
        for (const std::string& arg : c.args)
            trace += " " + arg;
        SCOPED_TRACE(trace);
        HostRequest request = ReadHostRequest(c.args, c.environment);
        EXPECT_EQ(request.hosted, c.hosted);
        EXPECT_EQ(request.window, c.window);
        EXPECT_EQ(request.showFps, c.showFps);
        // Streaming the error text shows the message when the expectation fails.
        EXPECT_EQ(!request.error.empty(), c.error) << request.error;
    }
}

TEST(HostRequestTest, WindowIdsAreDecimalOrHex)
{
    // Accepted ids are non-zero, fit in 32 bits, and are plain decimal or 0x/0X hex with no sign
    // or spaces. 4294967296 is the first value refused for size.
    const std::pair<const char*, std::optional<unsigned long>> cases[] = {
        {"1", 1ul},
        {"4294967295", 4294967295ul},
        {"0x10", 16ul},
        {"0XfFfF", 65535ul},
        {"010", 10ul},  // a leading zero is not octal
        {"0", std::nullopt},
        {"0x0", std::nullopt},
        {"4294967296", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"0x1g", std::nullopt},
        {"", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseWindowId(text), expected);
    }
}

TEST(HostRequestTest, LayerShellAndItsPidFile)
{
    // --pidfile takes the next argument whether it comes before or after --layer-shell. A
    // --pidfile with nothing after it is an error, and a host switch turns layer shell off.
    struct LayerCase {
        std::vector<std::string> args;
        bool layerShell;
        const char* pidFile;
        bool showFps;
        bool error;
    };
    const LayerCase cases[] = {
        {{"--layer-shell"}, true, "", false, false},
        {{"-layer-shell", "-fps"}, true, "", true, false},
        {{"--layer-shell", "--pidfile", "/run/user/1000/quib.pid"}, true, "/run/user/1000/quib.pid", false, false},
        {{"--pidfile", "q.pid", "--layer-shell"}, true, "q.pid", false, false},
        {{"--layer-shell", "--pidfile"}, true, "", false, true},
        // A host's window wins: a host starts no layer surfaces.
        {{"-root", "--layer-shell"}, false, "", false, false},
    };
    for (const LayerCase& c : cases) {
        std::string trace;
        for (const std::string& arg : c.args)
            trace += " " + arg;
        SCOPED_TRACE(trace);
        // With no environment value, only the switches decide.
        HostRequest request = ReadHostRequest(c.args, nullptr);
        EXPECT_EQ(request.layerShell, c.layerShell);
        EXPECT_EQ(request.pidFile, c.pidFile);
        EXPECT_EQ(request.showFps, c.showFps);
        EXPECT_EQ(!request.error.empty(), c.error) << request.error;
    }
}

}  // namespace
