// --layer-shell, the pid file and the idle daemon on a real compositor (a
// headless sway), and quib /s under that compositor's Xwayland.
#include "../app/saver_process.h"
#include "headless_sway.h"
#include "virtual_input.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr unsigned background[] = {0x33, 0x66, 0x99};
constexpr unsigned lockColour[] = {0x99, 0x33, 0x11};
constexpr char lockColourName[] = "993311";

bool Exists(const std::string& path)
{
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

pid_t ReadPid(const std::string& path)
{
    std::ifstream file(path);
    pid_t pid = 0;
    file >> pid;
    return pid;
}

// Running, and not a zombie its parent has yet to reap.
bool Alive(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (pid <= 0 || !std::getline(stat, line))
        return false;
    const size_t state = line.rfind(')') + 2;
    return state < line.size() && line[state] != 'Z';
}

std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    std::ifstream list("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
    for (pid_t child = 0; list >> child;)
        children.push_back(child);
    return children;
}

class LayerShellTest : public testing::Test {
protected:
    static void SetUpTestSuite() { sway = new HeadlessSway(); }
    static void TearDownTestSuite()
    {
        delete sway;
        sway = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(sway->Started());
        // Started before the saver, so that the seat has a keyboard and a pointer when it looks.
        input = std::make_unique<VirtualInput>(sway->Environment());
        ASSERT_TRUE(input->Ready());
        pidFile = sway->Environment()[1].substr(std::string("XDG_RUNTIME_DIR=").size()) + "/quib.pid";
    }

    std::unique_ptr<SaverProcess> StartSaver()
    {
        return std::make_unique<SaverProcess>(std::string(QUIB_BIN_DIR) + "/quib",
                                              std::vector<std::string>{"--layer-shell", "--pidfile", pidFile},
                                              sway->Environment());
    }

    // The output shows the saver's moving picture, not sway's background.
    bool ShowsMovingScene(const std::string& output)
    {
        return Eventually(
            [&] {
                Screenshot first = TakeScreenshot(*sway, output);
                // Long enough for a new frame from a sanitizer build on a busy machine.
                std::this_thread::sleep_for(1500ms);
                Screenshot second = TakeScreenshot(*sway, output);
                return first.width > 0 && first.ShareOfColour(background[0], background[1], background[2]) < 0.2 &&
                       second.ShareDifferentFrom(first) > 0.05;
            },
            // A sanitizer build on a busy machine takes its time to start.
            120s);
    }

    bool ShowsBackground(const std::string& output)
    {
        return Eventually(
            [&] {
                Screenshot shot = TakeScreenshot(*sway, output);
                return shot.width > 0 && shot.ShareOfColour(background[0], background[1], background[2]) > 0.9;
            },
            10s);
    }

    static HeadlessSway* sway;
    std::unique_ptr<VirtualInput> input;
    std::string pidFile;
};

HeadlessSway* LayerShellTest::sway = nullptr;

TEST_F(LayerShellTest, CoversEachOutputWithItsOwnMovingSceneAndOnesAddedLater)
{
    auto saver = StartSaver();
    for (const std::string& output : sway->Outputs())
        EXPECT_TRUE(ShowsMovingScene(output)) << output;
    // An output added while it runs gets a copy of its own. (Taking one away
    // cannot be shown here: this sway's headless outputs refuse to be disabled.)
    ASSERT_TRUE(sway->Message("create_output"));
    std::vector<std::string> outputs = sway->Outputs();
    ASSERT_GE(outputs.size(), 2u);
    EXPECT_TRUE(ShowsMovingScene(outputs.back()));
    EXPECT_TRUE(ShowsMovingScene(outputs.front()));
    saver->Signal(SIGTERM);
    EXPECT_EQ(saver->WaitForExit(10s), 0);
    for (const std::string& output : outputs)
        EXPECT_TRUE(ShowsBackground(output)) << output;
    // New windows open where they are seen.
    sway->Message("focus output " + outputs.front());
}

// A software compositor shows an opaque 8-bit picture (wl_shm's XRGB8888)
// many times faster than the 10-bit ones EGL lists first.
TEST_F(LayerShellTest, ThePictureReachesTheCompositorOpaqueWithEightBitsAChannel)
{
    const std::string protocolLog = pidFile + ".protocol";
    std::vector<std::string> environment = sway->Environment();
    environment.push_back("WAYLAND_DEBUG=1");
    SaverProcess saver("/bin/sh", {"-c", "exec " + std::string(QUIB_BIN_DIR) + "/quib --layer-shell 2>" + protocolLog},
                       environment);
    const std::string output = sway->Outputs().front();
    ASSERT_TRUE(ShowsMovingScene(output));
    const int width = TakeScreenshot(*sway, output).width;
    saver.Signal(SIGTERM);
    EXPECT_EQ(saver.WaitForExit(10s), 0);

    // "-> wl_shm_pool@12.create_buffer(new id wl_buffer@14, 0, WIDTH, HEIGHT, STRIDE, FORMAT)"
    std::ifstream log(protocolLog);
    std::vector<unsigned long> formats;
    for (std::string line; std::getline(log, line);) {
        unsigned long offset = 0, bufferWidth = 0, height = 0, stride = 0, format = 0;
        const size_t call = line.find("create_buffer(new id wl_buffer@");
        if (call != std::string::npos &&
            std::sscanf(line.c_str() + call, "create_buffer(new id wl_buffer@%*u, %lu, %lu, %lu, %lu, %lu)", &offset,
                        &bufferWidth, &height, &stride, &format) == 5 &&
            bufferWidth == static_cast<unsigned long>(width))
            formats.push_back(format);
    }
    unlink(protocolLog.c_str());
    if (formats.empty())
        GTEST_SKIP() << "the driver hands the compositor no shared-memory buffers";
    for (unsigned long format : formats)
        EXPECT_EQ(format, 1u) << "WL_SHM_FORMAT_XRGB8888";
}

struct Ending {
    const char* name;
    const char* command;  // to quib-virtual-input; none for the signal
};

class LayerShellEndingTest : public LayerShellTest, public testing::WithParamInterface<Ending> {};

TEST_P(LayerShellEndingTest, EndsEveryCopyAndRemovesThePidFile)
{
    auto saver = StartSaver();
    const std::string output = sway->Outputs().front();
    ASSERT_TRUE(ShowsMovingScene(output));
    ASSERT_TRUE(Exists(pidFile));
    EXPECT_EQ(ReadPid(pidFile), saver->Pid());
    // Handling the creature does not end it.
    ASSERT_TRUE(input->Send("motion 30 20"));
    ASSERT_TRUE(input->Send("button 272"));
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(saver->Running());

    if (GetParam().command != nullptr)
        ASSERT_TRUE(input->Send(GetParam().command));
    else
        saver->Signal(SIGTERM);
    EXPECT_EQ(saver->WaitForExit(10s), 0);
    EXPECT_FALSE(Exists(pidFile));
    EXPECT_TRUE(ShowsBackground(output));
}

INSTANTIATE_TEST_SUITE_P(Endings, LayerShellEndingTest,
                         testing::Values(Ending{"Key", "key 30"}, Ending{"Wheel", "wheel 1"},
                                         Ending{"Sigterm", nullptr}),
                         [](const testing::TestParamInfo<Ending>& each) { return each.param.name; });

TEST_F(LayerShellTest, SwayidleStartsItWhenIdleTheResumeEndsItAtAPointerMoveAndTheLockStillFires)
{
    // As the README tells a sway user to write it, with swaylock chained at
    // its own timeout: it fires only if the saver leaves the idle timer alone.
    const std::string quib = std::string(QUIB_BIN_DIR) + "/quib";
    const std::string lockerPidFile = pidFile + ".locker";
    SaverProcess idle("/usr/bin/swayidle",
                      {"timeout", "2", quib + " --layer-shell --pidfile " + pidFile, "resume", "pkill -F " + pidFile,
                       "timeout", "4", "echo $$ >" + lockerPidFile + "; exec swaylock -c " + lockColourName},
                      sway->Environment());
    ASSERT_TRUE(Eventually([&] { return Exists(pidFile); }, 30s));
    const pid_t supervisor = ReadPid(pidFile);
    for (const std::string& output : sway->Outputs())
        EXPECT_TRUE(ShowsMovingScene(output)) << output;
    const std::vector<pid_t> copies = ChildrenOf(supervisor);
    EXPECT_EQ(copies.size(), sway->Outputs().size());

    ASSERT_TRUE(Eventually([&] { return Exists(lockerPidFile) && Alive(ReadPid(lockerPidFile)); }, 30s));
    const pid_t locker = ReadPid(lockerPidFile);
    EXPECT_TRUE(Alive(supervisor)) << "the lock fired while the saver ran";

    ASSERT_TRUE(input->Send("motion 5 5"));
    const auto moved = std::chrono::steady_clock::now();
    // Well within a second on an idle machine; a loaded one is given time.
    EXPECT_TRUE(Eventually([&] { return !Exists(pidFile); }, 10s));
    std::printf("the saver ended %.2f s after the pointer moved\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - moved).count());
    EXPECT_TRUE(Eventually([&] { return !Alive(supervisor); }, 10s));
    for (pid_t copy : copies)
        EXPECT_TRUE(Eventually([&] { return !Alive(copy); }, 10s)) << "copy " << copy;
    // What was under the saver: the lock, which a pointer move does not end.
    EXPECT_TRUE(Alive(locker));
    for (const std::string& output : sway->Outputs())
        EXPECT_TRUE(Eventually(
            [&] {
                Screenshot shot = TakeScreenshot(*sway, output);
                return shot.width > 0 && shot.ShareOfColour(lockColour[0], lockColour[1], lockColour[2]) > 0.9;
            },
            10s))
            << output;

    idle.Signal(SIGTERM);
    idle.WaitForExit(10s);
    // A saver swayidle started again once the pointer rested ends with the test.
    if (Exists(pidFile)) {
        kill(ReadPid(pidFile), SIGTERM);
        EXPECT_TRUE(Eventually([&] { return !Exists(pidFile); }, 30s));
    }
    // Ending the locker unlocks the session for the tests that follow.
    kill(locker, SIGTERM);
    EXPECT_TRUE(Eventually([&] { return !Alive(locker); }, 10s));
    unlink(lockerPidFile.c_str());
    for (const std::string& output : sway->Outputs())
        EXPECT_TRUE(ShowsBackground(output)) << output;
}

TEST_F(LayerShellTest, RunModeUnderTheCompositorsXwayland)
{
    SaverProcess saver(std::string(QUIB_BIN_DIR) + "/quib", {"/s"}, {"DISPLAY=" + sway->XDisplay()});
    const std::string output = sway->Outputs().front();
    EXPECT_TRUE(ShowsMovingScene(output));
    ASSERT_TRUE(input->Send("key 30"));
    EXPECT_EQ(saver.WaitForExit(10s), 0);
}

TEST(LayerShellFailureTest, WithoutAWaylandDisplayItSaysSoAndFails)
{
    const std::string quib = std::string(QUIB_BIN_DIR) + "/quib";
    struct Case {
        const char* environment;
        const char* says;
    };
    for (const Case& each : {Case{"", "WAYLAND_DISPLAY is not set"},
                             Case{"WAYLAND_DISPLAY=/nonexistent/wayland-9", "cannot connect to the Wayland display"}}) {
        std::string command = std::string("env -u WAYLAND_DISPLAY ") + each.environment + " " + quib +
                              " --layer-shell 2>&1; echo status=$?";
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[512];
            while (fgets(buffer, sizeof buffer, pipe) != nullptr)
                out += buffer;
            pclose(pipe);
        }
        EXPECT_NE(out.find(each.says), std::string::npos) << out;
        EXPECT_NE(out.find("status=1"), std::string::npos) << out;
    }
}

}  // namespace
