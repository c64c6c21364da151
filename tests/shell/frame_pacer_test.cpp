#include "shell/frame_pacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double step = FramePacer::stepSeconds;

// Frames every interval seconds, each started at its time or, when that is
// earlier, when the pacer allows it: the steps of each frame.
std::vector<int> StepsForFramesEvery(double interval, int frames)
{
    FramePacer pacer;
    std::vector<int> steps;
    double ready = 100.0;
    for (int i = 0; i < frames; ++i) {
        double start = std::max(ready, pacer.NextFrameAt());
        steps.push_back(pacer.StartFrame(start));
        ready = start + interval;
    }
    return steps;
}

int Sum(const std::vector<int>& steps)
{
    int total = 0;
    for (int s : steps)
        total += s;
    return total;
}

TEST(FramePacerTest, ScenePaceStaysAtSixtyStepsASecond)
{
    struct Case {
        const char* name;
        double interval;  // how long a frame takes to draw
        double stepsPerSecond;
    };
    const Case cases[] = {
        {"a 144 Hz monitor", 1.0 / 144, 60},
        {"exactly 60 Hz", step, 60},
        {"a slightly slow 59.94 Hz monitor", 1.0 / 59.94, 60},
        {"a 40 Hz renderer", 1.0 / 40, 60},
        {"a 20 Hz renderer", 1.0 / 20, 60},
        {"a 15 Hz renderer (four steps a frame)", 1.0 / 15, 60},
        {"a 10 Hz renderer is capped at four steps a frame", 1.0 / 10, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> steps = StepsForFramesEvery(c.interval, 600);
        double seconds = 600 * std::max(c.interval, step);
        EXPECT_NEAR(Sum(steps) / seconds, c.stepsPerSecond, 0.5);
        for (int s : steps) {
            EXPECT_GE(s, 1);
            EXPECT_LE(s, FramePacer::maxStepsPerFrame);
        }
    }
}

TEST(FramePacerTest, FramesNeverStartMoreThanSixtyTimesASecond)
{
    FramePacer pacer;
    double now = 5.0;
    pacer.StartFrame(now);
    for (int i = 0; i < 120; ++i) {
        // A renderer that could go at once (vsync at a high refresh, or none).
        double start = std::max(now + 0.001, pacer.NextFrameAt());
        EXPECT_GE(start - now, step - 1e-9);
        EXPECT_EQ(pacer.StartFrame(start), 1);
        now = start;
    }
}

TEST(FramePacerTest, AStallIsForgottenNotPlayedBack)
{
    FramePacer pacer;
    pacer.StartFrame(1.0);
    EXPECT_EQ(pacer.StartFrame(1.0 + step), 1);
    // Two seconds without a frame (the host hid the window, the machine slept).
    EXPECT_EQ(pacer.StartFrame(3.0), FramePacer::maxStepsPerFrame);
    // The next frame on time runs one step, not the two seconds left over.
    EXPECT_NEAR(pacer.NextFrameAt(), 3.0 + step, 1e-9);
    EXPECT_EQ(pacer.StartFrame(3.0 + step), 1);
}

TEST(FramePacerTest, PartStepsCarryOverToTheNextFrame)
{
    FramePacer pacer;
    pacer.StartFrame(0.0);
    // 1.5 steps' time: one step now, the half step stays owed.
    EXPECT_EQ(pacer.StartFrame(1.5 * step), 1);
    EXPECT_EQ(pacer.StartFrame(3.0 * step), 2);
}

}  // namespace
