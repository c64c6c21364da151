/*
 * Drives RunBehaviour on a rest-pose scene and checks the commands and flags it writes back into
 * the scene: steering toward wanderTarget, the stroke and its clock, the glide and burst cycle,
 * braking on a pending return, and the user's override. Each test sets only the scene fields it
 * cares about, then runs one or more steps and reads the results. State left by one call carries
 * into the next within a test. The fixture clears firstStep and raises cruiseLimit so that no
 * glide starts unless a test sets one up.
 */
#include "sim_fixture.h"

#include <cmath>

namespace {

// Angular rate of the stroke's beat in radians per second. The wrap test compares sines on this
// rate against a double-precision value of the same rate.
constexpr float kOmega = 8.3775806f;

class Behaviour : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        // Every test runs from a later step, not the first one.
        scene.firstStep = 0;
        scene.cruiseLimit = 1000.0f;  // no glide unless a test wants one
    }
};

TEST_F(Behaviour, SteeringFollowsTheTargetAndTurnsFullyWhenItIsBehind)
{
    struct Case {
        const char* what;
        Vec3 target;
        float turn;
        float pitch;
    };
    // Targets are in the creature's frame: z ahead, x to the right, y up. When the target is
    // ahead, turn is x over the target's length and pitch is y over that length. For example
    // (0,60,80) has length 100, so pitch is 0.6. Any target with negative z saturates the turn by
    // the sign of x. A target straight behind, with x = 0, takes -1.
    const Case cases[] = {
        {"ahead", {0, 0, 100}, 0.0f, 0.0f},
        {"exactly beside keeps the plain turn", {100, 0, 0}, 1.0f, 0.0f},
        {"ahead and above", {0, 60, 80}, 0.0f, 0.6f},
        {"behind and to the right", {30, 0, -40}, 1.0f, 0.0f},
        {"behind and to the left", {-30, 0, -40}, -1.0f, 0.0f},
        {"straight behind turns with -1", {0, 0, -100}, -1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // Labels any failure with its case, since one loop checks all six.
        SCOPED_TRACE(c.what);
        scene.wanderTarget = c.target;
        RunBehaviour(scene);
        EXPECT_NEAR(scene.turnCommand, c.turn, 1e-6f);
        EXPECT_NEAR(scene.pitchCommand, c.pitch, 1e-6f);
    }
}

TEST_F(Behaviour, StrokeBeatsFarAndOnlyBendsNearTheTarget)
{
    // A draw clock of 2.0 lets the stroke clock run. The next test shows 1.5 holding it at zero.
    scene.drawFadeClock = 2.0f;
    scene.strokeClock = 0.1f;
    scene.wanderTarget = {60, 0, 80};  // turn 0.6
    RunBehaviour(scene);
    // The clock advances by one step before the beat is read, so the sine is taken at the new
    // time.
    const float t = 0.1f + scene.stepSeconds;
    // Far from the target the stroke is a sine beat with amplitude 1.6 × 6 around an offset of 3.
    EXPECT_NEAR(scene.strokeCommand, 1.6f * 6.0f * std::sin(kOmega * t) + 3.0f, 1e-4f);

    // Same turn, but only 16 away: the beat gives way to a steady stroke of 6. At distance 10 the
    // stroke is 0.6.
    scene.wanderTarget = {9.6f, 0, 12.8f};  // distance 16, turn 0.6
    RunBehaviour(scene);
    EXPECT_NEAR(scene.strokeCommand, 6.0f, 1e-5f);
    scene.wanderTarget = {6, 0, 8};  // distance 10
    RunBehaviour(scene);
    EXPECT_NEAR(scene.strokeCommand, 0.6f, 1e-6f);
}

TEST_F(Behaviour, StrokeClockWaitsForTheDrawAndStaysWithinItsPeriod)
{
    scene.wanderTarget = {0, 0, 100};
    // At 1.5 the stroke clock stays at zero even though the target is far ahead.
    scene.drawFadeClock = 1.5f;
    RunBehaviour(scene);
    EXPECT_EQ(scene.strokeClock, 0.0f);

    // Near the wrap, and after days of counting: the clock comes back within
    // one period and the beat's sine reads as on the unwrapped clock.
    scene.drawFadeClock = 1.6f;
    // The first start is just below the 27.75 wrap, so one step crosses it. The second start has
    // counted a thousand periods and sits where float spacing is coarse.
    for (const float start : {27.74f, 27.75f * 1000.0f + 0.3f}) {
        scene.strokeClock = start;
        RunBehaviour(scene);
        EXPECT_GE(scene.strokeClock, 0.0f);
        EXPECT_LT(scene.strokeClock, 27.75f);
        const float unwrapped = start + scene.stepSeconds;
        // Compares the sine of the wrapped clock with a double-rate sine of the unwrapped time.
        // The wrap must therefore land on whole beats.
        EXPECT_NEAR(std::sin(kOmega * scene.strokeClock), std::sin(8.377580409572781 * unwrapped), 1e-4);

        // From then on it keeps the beat's precision: 45 steps are 0.75 s.
        const float before = scene.strokeClock;
        for (int i = 0; i < 45; ++i)
            RunBehaviour(scene);
        // Adding a period before fmod keeps the measured advance correct even if the clock wrapped
        // during the 45 steps.
        EXPECT_NEAR(std::fmod(scene.strokeClock - before + 27.75f, 27.75f), 0.75f, 1e-4f);
    }
}

TEST_F(Behaviour, BankedCreatureRetriesTheGlideFiveSecondsLater)
{
    scene.wanderTarget = {0, 0, 100};
    // A zero limit makes the cruise timer expire on this step, so the glide is tried at once.
    scene.cruiseLimit = 0.0f;
    // A side vector tilted 0.3 upward before normalising makes the creature banked, and the glide
    // is refused.
    scene.worldSide = Unit({1, 0.3f, 0});
    RunBehaviour(scene);
    EXPECT_EQ(scene.gliding, 0);
    EXPECT_EQ(scene.cruiseEnabled, 1);
    EXPECT_EQ(scene.cruiseClock, 0.0f);
    // After the refusal the cruise timer restarts from zero with a five-second limit.
    EXPECT_EQ(scene.cruiseLimit, 5.0f);

    scene.worldSide = {1, 0, 0};
    // Past that five-second limit, with a level side, the glide starts. Cruise turns off, the
    // glide may last up to 3600 s, and burstsLeft is set somewhere from 0 to 8.
    scene.cruiseClock = 5.1f;
    RunBehaviour(scene);
    EXPECT_EQ(scene.gliding, 1);
    EXPECT_EQ(scene.cruiseEnabled, 0);
    EXPECT_EQ(scene.glideLimit, 3600.0f);
    EXPECT_GE(scene.burstsLeft, 0);
    EXPECT_LE(scene.burstsLeft, 8);
}

TEST_F(Behaviour, PendingReturnBrakesWithBothFinsAndStopsTheGlide)
{
    scene.wanderTarget = {0, 0, 100};
    scene.gliding = 1;
    scene.cruiseEnabled = 0;
    scene.bursting = 1;
    scene.returnPending = 1;
    // A pending return overrides both the glide and the burst under way. The stroke is zeroed,
    // both ends, cruise gets a one-second limit, and each side fin gets its spread and unfold
    // flags.
    RunBehaviour(scene);
    EXPECT_EQ(scene.strokeCommand, 0.0f);
    EXPECT_EQ(scene.gliding, 0);
    EXPECT_EQ(scene.bursting, 0);
    EXPECT_EQ(scene.cruiseLimit, 1.0f);
    for (int flag : {scene.leftFinSpread, scene.rightFinSpread, scene.leftFinUnfold, scene.rightFinUnfold})
        EXPECT_EQ(flag, 1);

    scene.returnPending = 0;
    scene.returningHome = 1;
    // Once the return itself is under way, the braking flags drop back to zero.
    RunBehaviour(scene);
    EXPECT_EQ(scene.leftFinSpread, 0);
    EXPECT_EQ(scene.rightFinUnfold, 0);
}

TEST_F(Behaviour, GlideBurstsTheGivenNumberOfTimesThenEnds)
{
    scene.wanderTarget = {0, 0, 100};
    struct Case {
        int bursts;
        bool spreads;
    };
    // With zero bursts the glide ends and the fins never spread. With two bursts there are exactly
    // two burst starts, and the fins spread during them.
    for (const Case& c : {Case{0, false}, Case{2, true}}) {
        scene.gliding = 1;
        scene.cruiseEnabled = 0;
        scene.glideClock = 0.0f;
        scene.glideLimit = 3600.0f;
        // The test starts already waiting for a burst with a one-second wait, so the first burst
        // can begin after about 60 steps.
        scene.burstWaiting = 1;
        scene.burstWaitClock = 0.0f;
        scene.burstWaitLimit = 1.0f;
        scene.burstsLeft = c.bursts;
        int burstStarts = 0;
        bool spread = false;
        // 3600 steps is 60 s at 60 steps per second, well short of the 3600 s glide limit. The
        // glide must therefore end because its bursts ran out.
        for (int i = 0; i < 60 * 60 && scene.gliding; ++i) {
            const int was = scene.bursting;
            RunBehaviour(scene);
            // A burst starts on a step where bursting goes from 0 to 1.
            burstStarts += !was && scene.bursting;
            spread = spread || scene.leftFinSpread;
        }
        EXPECT_EQ(scene.gliding, 0);
        EXPECT_EQ(scene.cruiseEnabled, 1);
        EXPECT_EQ(spread, c.spreads);
        EXPECT_EQ(burstStarts, c.bursts);
        EXPECT_EQ(scene.burstsLeft, -1);  // counts below zero after the last one
    }
}

TEST_F(Behaviour, InteractingUserSweepsTheStrokeAndNoBurstChanges)
{
    scene.userInteracting = 1;
    // A cursor speed of -1500 must map to a stroke of exactly -15.
    scene.cursorSpeedX = -1500.0f;
    scene.gliding = 1;
    scene.burstWaiting = 1;
    // The burst wait is long overdue, yet no burst starts while the user interacts. The fin flags
    // set by the mouse are left as they are.
    scene.burstWaitLimit = 0.0f;
    scene.burstWaitClock = 10.0f;
    scene.leftFinSpread = 1;  // set by the mouse button
    RunBehaviour(scene);
    EXPECT_EQ(scene.strokeCommand, -15.0f);
    EXPECT_EQ(scene.bursting, 0);
    EXPECT_EQ(scene.leftFinSpread, 1);
    EXPECT_EQ(scene.rightFinSpread, 0);
}

}  // namespace
