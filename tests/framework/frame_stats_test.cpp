/*
 * Checks the frame counting in CountFrameAt. A short window rewrites the fps and back-buffer size
 * line once more than a second has passed. A five-second window sets rateTooHigh and
 * closeRequested when its rate is above 65 and the saver is not hosted. Both windows live in the
 * shared frameRateWindows, which each test resets.
 */
#include "framework/frame_stats.h"

#include "recording_app.h"

#include <gtest/gtest.h>

namespace {

class FrameStatsTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        app.backBufferDesc.Width = 1024;
        app.backBufferDesc.Height = 768;
    }
    RecordingApp app;
};

TEST_F(FrameStatsTest, LineShowsRateAndBackBufferSize)
{
    // The first line comes with the first frame, its window reaching back to 0.
    app.CountFrameAt(1000.0f);
    // One frame over 1000 seconds since 0 is 0.001 fps, shown as 0.00.
    EXPECT_STREQ(app.frameStats, "0.00 fps (1024x768)");

    frameRateWindows.shortWindowStart = 0.0f;
    frameRateWindows.shortWindowFrames = 5993;
    // The current frame counts too: 5994 frames over 100 seconds gives 59.94, then the count
    // restarts.
    app.CountFrameAt(100.0f);
    EXPECT_STREQ(app.frameStats, "59.94 fps (1024x768)");
    EXPECT_FLOAT_EQ(app.framesPerSecond, 59.94f);
    EXPECT_EQ(frameRateWindows.shortWindowFrames, 0u);
}

TEST_F(FrameStatsTest, OneSecondWindowNeedsMoreThanOneSecond)
{
    frameRateWindows.shortWindowStart = 10.0f;
    app.CountFrameAt(11.0f);
    EXPECT_STREQ(app.frameStats, "");
    // At exactly one second nothing is shown; at 1.5 seconds the two frames give 1.33.
    app.CountFrameAt(11.5f);
    EXPECT_STREQ(app.frameStats, "1.33 fps (1024x768)");
}

struct GuardCase {
    const char* name;
    uint32_t framesBefore;  // frames already counted in the five-second window
    float now;              // the window started at 0
    bool fires;
};

TEST_F(FrameStatsTest, GuardFiresOnlyAboveSixtyFiveOverMoreThanFiveSeconds)
{
    // Each case adds one frame: 390 over 6 s is exactly 65, 391 is above it, and 360 over 6 s is
    // 60.
    const GuardCase cases[] = {
        {"exactly 65 does not fire", 389, 6.0f, false},
        {"just above 65 fires", 390, 6.0f, true},
        {"exactly five seconds is not yet a window", 10000, 5.0f, false},
        {"sixty a second is fine", 359, 6.0f, false},
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.name);
        rateTooHigh = 0;
        closeRequested = 0;
        // Each case starts from a fresh, already running window.
        frameRateWindows = FrameRateWindows{};
        frameRateWindows.longWindowStarted = true;
        frameRateWindows.longWindowFrames = c.framesBefore;
        app.CountFrameAt(c.now);
        EXPECT_EQ(rateTooHigh, c.fires ? 1 : 0);
        EXPECT_EQ(closeRequested, c.fires ? 1 : 0);
    }
}

TEST_F(FrameStatsTest, GuardNeverEndsAHostedSaver)
{
    app.hosted = true;
    rateTooHigh = 0;
    closeRequested = 0;
    frameRateWindows = FrameRateWindows{};
    frameRateWindows.longWindowStarted = true;
    frameRateWindows.longWindowFrames = 10000;
    app.CountFrameAt(6.0f);
    EXPECT_EQ(rateTooHigh, 0);
    EXPECT_EQ(closeRequested, 0);
    EXPECT_GT(frameRateWindows.longWindowRate, 65.0f) << "still measured";
}

TEST_F(FrameStatsTest, GuardWindowRestartsAfterEachMeasure)
{
    frameRateWindows.longWindowStarted = true;
    frameRateWindows.longWindowFrames = 299;
    // 299 earlier frames plus this one over 5.5 s; the window then restarts at the current time
    // with no frames.
    app.CountFrameAt(5.5f);
    EXPECT_FLOAT_EQ(frameRateWindows.longWindowRate, 300.0f / 5.5f);
    EXPECT_EQ(frameRateWindows.longWindowStart, 5.5f);
    EXPECT_EQ(frameRateWindows.longWindowFrames, 0u);
}

}  // namespace
