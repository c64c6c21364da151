/*
 * Checks three things: the application shell's nested pauses, the frame timer those pauses drive,
 * and the frame loop's refusal to draw when no time has passed. Each test builds a RecordingApp,
 * which the shell treats as the single `theApp`. The app records the names of the hooks it runs in
 * `calls`, and fails whichever hook is listed in `failures`. The last test gives the app a
 * DeviceDouble and releases it itself, so that present counts can be read after the frames run.
 */
#include "framework/frame_timer.h"

#include "recording_app.h"
#include "scripted_direct3d.h"

#include <gtest/gtest.h>

namespace {

using AppShellTest = FrameworkTest;

TEST_F(AppShellTest, ConstructedPausedOnceAsTheOneApplication)
{
    RecordingApp app;
    EXPECT_EQ(theApp, &app);
    EXPECT_EQ(pauseCount, 1);
    EXPECT_FALSE(app.active);
    EXPECT_TRUE(app.windowed);
    EXPECT_TRUE(app.startFullScreen);
    EXPECT_TRUE(app.clipCursorWhenFullScreen);
    EXPECT_STREQ(app.title, "D3D9 Application");
}

// The constructor's own pause is undone first. Two pauses then need two resumes, so after one
// resume the app stays inactive and elapsed time reads 0.
TEST_F(AppShellTest, PausesNestAndOnlyTheLastResumeRestartsTheTimer)
{
    RecordingApp app;
    app.SetPaused(false);
    ASSERT_TRUE(app.active);

    app.SetPaused(true);
    app.SetPaused(true);
    app.SetPaused(false);
    EXPECT_FALSE(app.active);
    Sleep(5);
    EXPECT_EQ(FrameTimer(TimerCommand::GetElapsedTime), 0.0) << "the timer stands still while paused";

    Sleep(30);
    app.SetPaused(false);
    EXPECT_TRUE(app.active);
    // The app slept 30 ms while paused, yet less than 25 ms has elapsed, which shows the timer
    // restarts on the last resume rather than counting the paused stretch.
    EXPECT_LT(FrameTimer(TimerCommand::GetElapsedTime), 0.025) << "elapsed time counts from the resume";
    // Pausing again leaves the app paused, as it was when constructed.
    app.SetPaused(true);
}

TEST_F(AppShellTest, FrameTimerStandsStillOnlyForElapsedTime)
{
    FrameTimer(TimerCommand::Start);
    FrameTimer(TimerCommand::Stop);
    double absoluteAtStop = FrameTimer(TimerCommand::GetAbsoluteTime);
    Sleep(10);
    EXPECT_EQ(FrameTimer(TimerCommand::GetElapsedTime), 0.0);
    EXPECT_EQ(FrameTimer(TimerCommand::GetElapsedTime), 0.0);
    EXPECT_GE(FrameTimer(TimerCommand::GetAbsoluteTime) - absoluteAtStop, 0.009);

    FrameTimer(TimerCommand::Start);
    Sleep(20);
    FrameTimer(TimerCommand::Start);
    EXPECT_LT(FrameTimer(TimerCommand::GetElapsedTime), 0.015) << "a second Start moves the reference to now";
}

TEST_F(AppShellTest, NoFrameIsDrawnWhenNoTimePassed)
{
    RecordingApp app;
    D3DPRESENT_PARAMETERS params{};
    auto* device = new DeviceDouble(params);
    app.device = device;

    FrameTimer(TimerCommand::Start);
    Sleep(2);
    ASSERT_EQ(app.RunFrame(), S_OK);
    // With the timer stopped, elapsed time is 0, so the second RunFrame succeeds without stepping,
    // drawing or presenting. That leaves one hook pair and one present in all.
    FrameTimer(TimerCommand::Stop);
    ASSERT_EQ(app.RunFrame(), S_OK);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"StepFrame", "DrawFrame"}));
    EXPECT_EQ(device->presents, 1);

    app.failures = {{"StepFrame", E_FAIL}};
    FrameTimer(TimerCommand::Start);
    Sleep(2);
    EXPECT_EQ(app.RunFrame(), E_FAIL) << "a failing step ends the run";
    EXPECT_EQ(device->presents, 1);

    // The app's pointer is cleared before the test drops the last reference, so the app never
    // holds a device that has been freed.
    app.device = nullptr;
    device->Release();
}

}  // namespace
