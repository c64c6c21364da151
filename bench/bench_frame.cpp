// The real program's frame, in run mode (`quib /s` full screen) and in host
// mode (`quib -root`, which draws the room's cube map once and paces itself at
// 60 frames a second), beside the peer (xscreensaver's glschool, a GL school
// of fish drawn in one pass, on the root window), on a private Xvfb display of
// the given size, with QUIB_BENCH_FRAMES set so that presents are not held to
// the display and the frame-rate guard stays quiet (framework/frame_benchmark.h;
// only this build's program, beside the benchmark, takes that setting). The
// peer's frames are counted by a probe loaded into it (probe/swap_probe.cpp).
// Counters, one run of the program per repetition:
//   cpu_ms_per_frame   the process's CPU time (every thread) per frame, warm-up
//                      frames left out; steady under load, unlike frame rates
//   main_thread_share  the window thread's part of that CPU time
//   first_frame_ms     from the spawn of the program to the return of its
//                      first present
//   first_frame_cpu_ms the process's CPU time until then, which a loaded
//                      machine stretches less than the wall time
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

double MonotonicSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string ProgramDirectory()
{
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    std::string text(path, length > 0 ? static_cast<size_t>(length) : 0);
    return text.substr(0, text.rfind('/'));
}

// Runs `argv` with `environment`, its stdout into a pipe; returns the pid.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int* stdoutRead,
            bool quiet = false)
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& e : environment)
        env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (failed != 0) {
        close(pipeEnds[0]);
        throw std::runtime_error("cannot start " + argv[0]);
    }
    *stdoutRead = pipeEnds[0];
    return pid;
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof(buffer))) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(fd);
    return text;
}

// A private X display of one size for the program to fill.
class VirtualDisplay {
public:
    VirtualDisplay(int screenWidth, int screenHeight) : width(screenWidth), height(screenHeight)
    {
        int fd = -1;
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        pid = Spawn({"Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, Environment(),
                    &fd, true);
        // Xvfb writes the display number once it accepts clients, then nothing more.
        std::string number;
        char c = 0;
        while (read(fd, &c, 1) == 1 && c != '\n')
            number += c;
        close(fd);
        if (number.empty())
            throw std::runtime_error("Xvfb did not start");
        name = ":" + number;
    }
    ~VirtualDisplay()
    {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    bool Is(int otherWidth, int otherHeight) const { return otherWidth == width && otherHeight == height; }
    const std::string& Name() const { return name; }

    static std::vector<std::string> Environment()
    {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
            if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "QUIB_BENCH_", 11) != 0)
                env.emplace_back(*e);
        return env;
    }

private:
    int width;
    int height;
    pid_t pid = 0;
    std::string name;
};

struct RunFigures {
    double firstFrameMs = 0.0;
    double firstFrameCpuMs = 0.0;
    double cpuMsPerFrame = 0.0;
    double mainThreadShare = 0.0;
};

double Field(const std::string& line, const char* name)
{
    const size_t at = line.find(std::string(name) + "=");
    if (at == std::string::npos)
        throw std::runtime_error(std::string("no ") + name + " in: " + line);
    return std::strtod(line.c_str() + at + std::strlen(name) + 1, nullptr);
}

// A program the benchmark measures: its command and what it needs loaded.
struct Saver {
    const char* name;
    std::vector<std::string> command;  // the first word beside the benchmark, or a full path
    bool probed;                       // counted by the swap probe rather than by itself
};

const Saver kSavers[] = {
    {"run", {"quib", "/s"}, false},
    {"host", {"quib", "-root"}, false},
    {"peer", {"/usr/libexec/xscreensaver/glschool", "-root"}, true},
};

struct ScreenSize {
    int width;
    int height;
};

const ScreenSize kSizes[] = {{1280, 720}, {1920, 1080}};

RunFigures RunProgram(const Saver& saver, ScreenSize size, int frames)
{
    static std::unique_ptr<VirtualDisplay> display;
    if (!display || !display->Is(size.width, size.height)) {
        display.reset();
        display = std::make_unique<VirtualDisplay>(size.width, size.height);
    }
    std::vector<std::string> env = VirtualDisplay::Environment();
    env.push_back("DISPLAY=" + display->Name());
    env.push_back("QUIB_BENCH_FRAMES=" + std::to_string(frames));
    if (saver.probed)
        env.push_back("LD_PRELOAD=" + ProgramDirectory() + "/libswap_probe.so");
    std::vector<std::string> command = saver.command;
    if (command[0][0] != '/')
        command[0] = ProgramDirectory() + "/" + command[0];
    int fd = -1;
    const double start = MonotonicSeconds();
    const pid_t pid = Spawn(command, env, &fd);
    const std::string output = ReadAll(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    const size_t line = output.find("quib-bench ");
    if (line == std::string::npos || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(command[0] + " printed no figures: " + output);
    const std::string figures = output.substr(line);
    return {(Field(figures, "first_frame_monotonic_s") - start) * 1e3, Field(figures, "first_frame_cpu_ms"),
            Field(figures, "cpu_ms_per_frame"), Field(figures, "main_thread_share")};
}

// One run of the program per repetition; a run of one frame has only its
// first frame to show.
void Measure(benchmark::State& state, const Saver& saver, ScreenSize size, int frames)
{
    try {
        for (auto _ : state) {
            const RunFigures figures = RunProgram(saver, size, frames);
            if (frames > 1) {
                state.counters["cpu_ms_per_frame"] = figures.cpuMsPerFrame;
                state.counters["main_thread_share"] = figures.mainThreadShare;
            }
            state.counters["first_frame_ms"] = figures.firstFrameMs;
            state.counters["first_frame_cpu_ms"] = figures.firstFrameCpuMs;
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// Every saver side by side, size by size: frames, then first frames.
[[maybe_unused]] const bool registered = [] {
    const struct {
        const char* name;
        int frames;
        int repetitions;
    } measures[] = {{"Frames", 300, 5}, {"FirstFrame", 1, 10}};
    for (const ScreenSize& size : kSizes)
        for (const auto& measure : measures)
            for (const Saver& saver : kSavers) {
                const std::string name = std::string(measure.name) + "/" + saver.name + "_" +
                                         std::to_string(size.width) + "x" + std::to_string(size.height);
                benchmark::RegisterBenchmark(name.c_str(), Measure, saver, size, measure.frames)
                    ->Iterations(1)
                    ->Repetitions(measure.repetitions)
                    ->ReportAggregatesOnly(true)
                    ->Unit(benchmark::kMillisecond);
            }
    return true;
}();

}  // namespace
