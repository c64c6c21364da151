/*
 * Exercises ReadPointerActivity. Each step it reads the pointer's offset from the screen centre
 * and turns it into move counts, speed, velocity, acceleration and swerve. It decides mouseActive
 * and userInteracting, then moves the cursor back to the centre. Because of that recentring, each
 * Step's (dx, dy) is exactly that step's motion. Activity starts after ten counted moves.
 * userInteracting lingers about five seconds (300 steps) after motion ends or a button is
 * released. Either return flag blocks interaction altogether.
 */
#include "sim_fixture.h"

#include <algorithm>

namespace {

class PointerActivity : public SimTest {
protected:
    // One step in which the user moved the pointer by (dx, dy) from the centre.
    void Step(int dx, int dy)
    {
        // Offsets add to the position the previous step recentred the pointer to.
        pointer.x += dx;
        pointer.y += dy;
        ReadPointerActivity(scene, locals);
    }
};

TEST_F(PointerActivity, HorizontalMotionStartsInTheEleventhStepEndsTenLaterAndLingersFiveSeconds)
{
    // Purely horizontal motion counts as moved and as quiet in the same step.
    std::vector<int> interacting, active;
    for (int i = 0; i < 400; ++i) {
        // 3 pixels of motion in each of the first 21 steps, then none.
        Step(i < 21 ? 3 : 0, 0);
        interacting.push_back(scene.userInteracting);
        active.push_back(scene.mouseActive);
    }
    // The first ten moving steps only count toward activity. mouseActive comes on at the eleventh.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(interacting[i], 0) << "step " << i + 1;
    EXPECT_EQ(active[10], 1);
    EXPECT_EQ(active[19], 1);
    EXPECT_EQ(active[20], 0);  // the 21st step ends it; cooling follows
    // Cooling lingers 5 s (300 steps) after the 21st step.
    const int firstQuietStep =
        1 + static_cast<int>(std::find(interacting.begin() + 10, interacting.end(), 0) - interacting.begin());
    EXPECT_NEAR(firstQuietStep, 21 + 300, 1);
}

TEST_F(PointerActivity, MotionCountSurvivesQuietStepsUntilActive)
{
    // Moves alternate with still steps, and the still steps leave the count as it is.
    for (int i = 0; i < 10; ++i) {
        Step(2, 2);
        Step(0, 0);
    }
    EXPECT_EQ(scene.mouseMoveCount, 10);
    EXPECT_EQ(scene.userInteracting, 0);
    Step(2, 2);
    EXPECT_EQ(scene.mouseActive, 1);
    // Becoming active consumes the count.
    EXPECT_EQ(scene.mouseMoveCount, 0);
}

TEST_F(PointerActivity, SpeedIsLimitedAndThePointerIsRecentred)
{
    struct Case {
        int dx;
        float speed;
    };
    // Speed is the step's delta times 60 steps per second, clamped to ±1500. So 5 px gives 300,
    // and 40 px would give 2400 and is cut to 1500.
    for (const Case& c : {Case{40, 1500.0f}, Case{-40, -1500.0f}, Case{5, 300.0f}, Case{0, 0.0f}}) {
        Step(c.dx, 0);
        EXPECT_EQ(scene.cursorDeltaX, c.dx);
        EXPECT_NEAR(scene.cursorSpeedX, c.speed, 0.01f);
        ASSERT_FALSE(pointer.moves.empty());
        // Each step warps the cursor back to half the back buffer size, which is 640 × 512 here.
        EXPECT_EQ(pointer.moves.back(), std::make_pair(640, 512));
        EXPECT_EQ(scene.cursorX, 640);
        EXPECT_EQ(scene.pointerY, 512);
    }

    pointer.width = 801;
    pointer.height = 601;
    Step(0, 0);
    EXPECT_EQ(pointer.moves.back(), std::make_pair(400, 300));  // integer halves
}

TEST_F(PointerActivity, ButtonsCountWhileHeldAndFiveSecondsAfterRelease)
{
    Step(0, 0);
    EXPECT_EQ(scene.leftButtonRecent, 0);  // never pressed: never recent
    EXPECT_EQ(scene.userInteracting, 0);

    // A held button makes the user interacting at once. After release it stays so for 300 to 302
    // steps: 5 s, allowing a step or two of slack.
    scene.leftButtonDown = 1;
    Step(0, 0);
    EXPECT_EQ(scene.userInteracting, 1);
    scene.leftButtonDown = 0;
    int steps = 0;
    while (scene.userInteracting && steps < 1000) {
        Step(0, 0);
        ++steps;
    }
    EXPECT_GE(steps, 300);
    EXPECT_LE(steps, 302);
    EXPECT_EQ(scene.rightButtonRecent, 0);
}

TEST_F(PointerActivity, NoInteractionWhileTheCreatureReturnsHome)
{
    // Either return flag alone suppresses interaction, even with a button held.
    for (int* flag : {&scene.returningHome, &scene.returnPending}) {
        scene.returningHome = scene.returnPending = 0;
        *flag = 1;
        scene.rightButtonDown = 1;
        Step(0, 0);
        EXPECT_EQ(scene.userInteracting, 0);
    }
}

TEST_F(PointerActivity, SwerveIsTheAccelerationAcrossTheMotion)
{
    Step(10, 0);
    Step(10, 0);
    EXPECT_EQ(locals.pointerSwerve, 0.0f);  // steady straight motion

    Step(10, 10);  // turning downward on the screen: clockwise
    EXPECT_GT(locals.pointerSwerve, 0.0f);
    Step(10, -20);  // and back up
    EXPECT_LT(locals.pointerSwerve, 0.0f);

    Step(0, 0);  // stopping abruptly
    // With the velocity now zero there is no motion for the acceleration to be across, so the
    // swerve is zero.
    EXPECT_EQ(locals.pointerSwerve, 0.0f);
    EXPECT_FLOAT_EQ(scene.pointerVelocity.x, 0.0f);
    // Velocity drops from 10 px per step (600 px/s) to zero within one 1/60 s step, so the
    // acceleration is -600 × 60.
    EXPECT_FLOAT_EQ(scene.pointerAcceleration.x, -600.0f * 60.0f);
}

}  // namespace
