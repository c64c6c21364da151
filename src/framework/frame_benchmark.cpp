/*
 * Counts frames for a benchmark run and prints one line of timing figures when the requested count
 * is reached. The count is read from the environment once. CountBenchmarkFrame takes clock marks
 * at frame 1 and at the end of warm-up, and at the last frame reports CPU, main-thread and wall
 * time per measured frame.
 */
#include "framework/frame_benchmark.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Frames before this one warm caches and compile programs; they are left
// out of the per-frame figures.
constexpr long kWarmUpFrames = 10;

long RequestedFrames()
{
    // Read once and kept. A missing, non-numeric or negative value gives zero or less, which means
    // no benchmark.
    static const long frames = [] {
        const char* text = std::getenv("QUIB_BENCH_FRAMES");
        return text != nullptr ? std::strtol(text, nullptr, 10) : 0L;
    }();
    return frames;
}

double Seconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Mark {
    double process = 0.0;
    double mainThread = 0.0;
    double wall = 0.0;
};

Mark Now()
{
    return {Seconds(CLOCK_PROCESS_CPUTIME_ID), Seconds(CLOCK_THREAD_CPUTIME_ID), Seconds(CLOCK_MONOTONIC)};
}

}  // namespace

bool FrameBenchmarkRequested()
{
    return RequestedFrames() > 0;
}

bool FrameBenchmarkHolds()
{
    const char* text = std::getenv("QUIB_BENCH_HOLD");
    return text != nullptr && text[0] == '1';
}

bool CountBenchmarkFrame()
{
    static long drawn = 0;
    static Mark first;
    static Mark start;
    ++drawn;
    if (drawn == 1)
        first = Now();
    if (drawn == kWarmUpFrames)
        start = Now();
    // Once the last frame has passed, every call returns true but prints nothing again.
    if (drawn < RequestedFrames())
        return false;
    if (drawn == RequestedFrames()) {
        // Without enough frames to measure, only the first frame's time is known.
        const Mark end = Now();
        // With 110 frames requested, the figures cover the 100 frames from the mark at frame 10 to
        // the end. main_thread_share divides this thread's CPU time by the whole process's CPU
        // time.
        const long measured = drawn > kWarmUpFrames ? drawn - kWarmUpFrames : 0;
        const double process = end.process - start.process;
        std::printf(
            "quib-bench first_frame_monotonic_s=%.6f first_frame_cpu_ms=%.1f frames=%ld "
            "cpu_ms_per_frame=%.3f main_thread_share=%.4f wall_ms_per_frame=%.3f\n",
            first.wall, first.process * 1e3, measured,
            measured > 0 ? process * 1e3 / static_cast<double>(measured) : 0.0,
            measured > 0 && process > 0.0 ? (end.mainThread - start.mainThread) / process : 0.0,
            measured > 0 ? (end.wall - start.wall) * 1e3 / static_cast<double>(measured) : 0.0);
        std::fflush(stdout);
    }
    return true;
}
