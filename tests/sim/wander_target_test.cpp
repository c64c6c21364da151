/*
 * Tests MoveWanderTarget one call, or a run of calls, at a time. Each case sets the scene's
 * position, velocity and wander fields. It then checks the homing flags, the wander period, where
 * the target goes, and how many values the call drew from the scene generator. The ellipsoid
 * measure below has semi-axes 225 along x and 100 along y and z, and equals 1 on its surface.
 */
#include "sim_fixture.h"

namespace {

// For example, (225,0,0) gives 1 and (0,50,50) gives 0.25 + 0.25 = 0.5.
float Ellipsoid(const Vec3& p)
{
    return p.x * p.x / (225.0f * 225.0f) + p.y * p.y / (100.0f * 100.0f) + p.z * p.z / (100.0f * 100.0f);
}

// How many values the generator has handed out since it was seeded with seed.
int DrawsSince(uint32_t seed)
{
    // Peeks at the next value, then reseeds and finds where that value falls in the fresh
    // sequence. The position found is the number of draws made. The call leaves the generator
    // reseeded and advanced, and gives -1 beyond 100 draws.
    const int next = SceneRand();
    SeedSceneRandom(seed);
    for (int n = 0; n < 100; ++n) {
        if (SceneRand() == next)
            return n;
    }
    return -1;
}

class WanderTarget : public SimTest {};

TEST_F(WanderTarget, EllipsoidAndOutwardSpeedRaiseTheHomingFlags)
{
    struct Case {
        const char* what;
        Vec3 position;
        Vec3 velocity;
        int returning;
        int pending;
    };
    // (226,0,0) measures about 1.009, just past the surface. (0,90,0) measures 0.81 and (0,80,0)
    // 0.64, and the test treats them as the outer and inner regions. An outward speed of 8 raises
    // the pending flag, but exactly 7 does not.
    const Case cases[] = {
        {"on the ellipsoid counts as inside", {225, 0, 0}, {0, 0, 0}, 0, 0},
        {"just outside returns at once", {226, 0, 0}, {0, 0, 0}, 1, 0},
        {"at the centre nothing is outward", {0, 0, 0}, {100, 0, 0}, 0, 0},
        {"outer shell moving out fast", {0, 90, 0}, {0, 8, 0}, 0, 1},
        {"outer shell at exactly 7", {0, 90, 0}, {0, 7, 0}, 0, 0},
        {"inner region moving out fast", {0, 80, 0}, {0, 20, 0}, 0, 0},
        {"x counts a quarter toward the direction", {200, 0, 0}, {8, 0, 0}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both flags are cleared so no case inherits the last one's.
        scene.returningHome = scene.returnPending = 0;
        scene.worldPosition = c.position;
        scene.worldVelocity = c.velocity;
        MoveWanderTarget(scene);
        EXPECT_EQ(scene.returningHome, c.returning);
        EXPECT_EQ(scene.returnPending, c.pending);
    }
}

TEST_F(WanderTarget, PendingReturnTurnsIntoReturningAfterTwoSeconds)
{
    scene.worldPosition = {0, 90, 0};
    scene.worldVelocity = {0, 8, 0};
    int steps = 0;
    // Counts calls until the pending flag clears. The cap of 1000 ends the loop if it never does.
    do {
        MoveWanderTarget(scene);
        ++steps;
    } while (scene.returnPending && steps < 1000);
    EXPECT_EQ(scene.returningHome, 1);
    // 120 to 122 calls is the two seconds, give or take a call.
    EXPECT_GE(steps, 120);
    EXPECT_LE(steps, 122);
}

TEST_F(WanderTarget, LeavingTheEllipsoidPutsTheTargetOnTheInnerSide)
{
    struct Case {
        Vec3 side;
        Vec3 target;
    };
    const Case cases[] = {
        {{1, 0, 0}, {210, 0, 0}},
        {{-1, 0, 0}, {210, 0, 0}},
        {{0, 0, 1}, {230, 0, -20}},  // perpendicular: the minus side
    };
    // (230,0,0) lies outside along x. A side of +x or -x puts the target at 210 either way, and a
    // side of +z puts it at -20 in z.
    for (const Case& c : cases) {
        scene.returningHome = 0;
        scene.wanderClock = 0.0f;
        scene.worldPosition = {230, 0, 0};
        scene.worldSide = c.side;
        MoveWanderTarget(scene);
        EXPECT_EQ(scene.returningHome, 1);
        // While returning, the period is 3600.
        EXPECT_EQ(scene.wanderPeriod, 3600.0f);
        // The target then moves one step at speed 10 (re-aimed if that step
        // would leave the ellipsoid).
        ExpectNear(scene.wanderTarget, c.target, 10.0f * scene.stepSeconds + 1e-4f);
        EXPECT_NEAR(Length(scene.wanderTargetVelocity), 10.0f, 1e-4f);
    }
}

TEST_F(WanderTarget, ReturningTargetParksNearTheCentreAndReturningEndsInsideHalf)
{
    scene.returningHome = 1;
    scene.wanderPeriod = 3600.0f;
    // Exactly 0.5 still counts as returning, and the parked target stays exactly where it was.
    scene.worldPosition = {0, 50, 50};  // e exactly 0.5: still returning
    scene.wanderTarget = {3, 4, 0};
    MoveWanderTarget(scene);
    EXPECT_EQ(scene.returningHome, 1);
    ExpectNear(scene.wanderTarget, {3, 4, 0}, 0.0f);

    // Just inside 0.5, returning ends and the period drops to 0.
    scene.worldPosition = {0, 50, 49.9f};
    MoveWanderTarget(scene);
    EXPECT_EQ(scene.returningHome, 0);
    EXPECT_EQ(scene.wanderPeriod, 0.0f);
}

TEST_F(WanderTarget, NewLegAndBounceDrawInTheirOrder)
{
    SeedSceneRandom(99);
    scene.wanderClock = 0.0f;
    // A negative period forces a new leg: three draws and a speed of 7.
    scene.wanderPeriod = -1.0f;  // a new leg now
    MoveWanderTarget(scene);
    EXPECT_EQ(DrawsSince(99), 3);
    EXPECT_NEAR(Length(scene.wanderTargetVelocity), 7.0f, 1e-5f);

    // A target about to leave the ellipsoid re-aims inside, keeping its speed.
    SeedSceneRandom(99);
    scene.wanderClock = 0.0f;
    scene.wanderPeriod = 30.0f;
    // One step at 10 would carry x past 225. The target re-aims inward, keeps speed 10, reverses
    // x, and again uses three draws.
    scene.wanderTarget = {224.9f, 0, 0};
    scene.wanderTargetVelocity = {10, 0, 0};
    MoveWanderTarget(scene);
    EXPECT_EQ(DrawsSince(99), 3);
    EXPECT_LE(Ellipsoid(scene.wanderTarget), 1.0f);
    EXPECT_NEAR(Length(scene.wanderTargetVelocity), 10.0f, 1e-4f);
    EXPECT_LT(scene.wanderTargetVelocity.x, 0.0f);
}

}  // namespace
