/*
 * Checks MoveRigidBody, which integrates one step of the body's motion from netForce and
 * netTorque. It updates body-frame velocity and offset, pitch, roll and yaw rates with their
 * damping, vertical speed, the world attitude vectors, bodyYaw and bodyForward. It also aligns the
 * reference mass points with the current centreline, so a shape turned as a whole comes back
 * without any yaw. Each test starts from the fixture's rest pose, edits a few fields and runs one
 * or more steps.
 */
#include "sim_fixture.h"

#include <cmath>

namespace {

class RigidBody : public SimTest {
protected:
    // The rest shape turned about the vertical through the mass centre.
    void TurnShape(float angle)
    {
        // Rotates every centreline point about y by the given angle. It then rebuilds each
        // segment's tangent, from point i+1 toward point i, and its side, up × tangent, so they
        // match the turned shape.
        const float c = std::cos(angle), s = std::sin(angle);
        for (Vec3& p : scene.centreline)
            p = {p.x * c - p.z * s, p.y, p.x * s + p.z * c};
        for (int i = 0; i < kCentreSegments; ++i) {
            scene.centreTangents[i] = Unit(scene.centreline[i] - scene.centreline[i + 1]);
            scene.centreSides[i] = Cross({0, 1, 0}, scene.centreTangents[i]);
        }
    }
};

TEST_F(RigidBody, WithoutForcesTheBodyDriftsAndTheRatesDecay)
{
    scene.localVelocity = {1, 0, 2};
    scene.pitchRate = 0.1f;
    scene.rollRate = 0.2f;
    scene.verticalSpeed = 3.0f;
    const float dt = scene.stepSeconds;
    MoveRigidBody(scene);

    ExpectNear(scene.localVelocity, {1, 0, 2}, 0.0f);
    ExpectNear(scene.localOffset, Vec3(1, 0, 2) * dt, 1e-7f);
    // Damping differs by axis. Pitch loses rate × 15000 / pitchInertia per second. Roll loses its
    // whole rate per second, so 0.2 becomes 0.2 − 0.2 dt. Vertical speed loses half its value per
    // second, so 3 becomes 3 − 1.5 dt.
    EXPECT_NEAR(scene.pitchRate, 0.1f - 0.1f * 15000.0f / scene.pitchInertia * dt, 1e-6f);
    EXPECT_NEAR(scene.rollRate, 0.2f - 0.2f * dt, 1e-6f);
    EXPECT_NEAR(scene.verticalSpeed, 3.0f - 1.5f * dt, 1e-6f);
    EXPECT_NEAR(scene.yawRate, 0.0f, 1e-6f);
    // Body axes (0,0,1) and (1,0,0) map onto the world axes.
    EXPECT_NEAR(scene.worldPosition.x, 1.0f * dt, 1e-3f);
    EXPECT_NEAR(scene.worldPosition.z, 2.0f * dt, 1e-3f);
}

TEST_F(RigidBody, ShapeTurnedAsAWholeIsTurnedBackWithoutYawing)
{
    Vec3 reference[kSliceCount];
    // Keeps the reference mass points from before the turn, to compare against the aligned ones.
    std::copy(std::begin(scene.massPointsReference), std::end(scene.massPointsReference), reference);
    TurnShape(0.2f);
    MoveRigidBody(scene);
    for (int i = 0; i < kSliceCount; ++i)
        ExpectNear(scene.massPointsAligned[i], reference[i], 1e-4f);
    // Undoing a whole-shape turn must leave bodyYaw and the forward vector unchanged.
    EXPECT_NEAR(scene.bodyYaw, 0.0f, 1e-6f);
    ExpectNear(scene.worldForward, {0, 0, 1}, 1e-6f);
}

TEST_F(RigidBody, VerticalForceMovesAlongTheCreaturesOwnUp)
{
    const float tilt = 0.5f;
    // Pitches the creature by 0.5 rad so that its own up is no longer world up. Forward stays
    // perpendicular to up.
    scene.worldUp = {0, std::cos(tilt), std::sin(tilt)};
    scene.worldForward = {0, -std::sin(tilt), std::cos(tilt)};
    scene.netForce = {0, 100000, 0};
    const Vec3 up = scene.worldUp;
    MoveRigidBody(scene);
    const Vec3 moved = scene.worldPosition;
    EXPECT_GT(Length(moved), 0.0f);
    ExpectNear(Unit(moved), up, 1e-5f);
    // A y force of 100000 adds 2 × dt of vertical speed in one step, and the position moves along
    // the tilted up.
    EXPECT_NEAR(scene.verticalSpeed, 2.0f * scene.stepSeconds, 1e-6f);
}

TEST_F(RigidBody, AttitudeStaysOrthonormalUnderTorques)
{
    for (int i = 0; i < 600; ++i) {
        // Torques of different sizes and frequencies on all three axes, over 600 steps, so any
        // drift away from orthonormal axes can build up.
        scene.netTorque = {3000.0f * std::sin(i * 0.1f), 500.0f * std::cos(i * 0.07f), 8000.0f * std::cos(i * 0.05f)};
        MoveRigidBody(scene);
    }
    EXPECT_NEAR(Length(scene.worldForward), 1.0f, 1e-5f);
    EXPECT_NEAR(Length(scene.worldSide), 1.0f, 1e-5f);
    EXPECT_NEAR(Length(scene.worldUp), 1.0f, 1e-5f);
    EXPECT_NEAR(Dot(scene.worldForward, scene.worldSide), 0.0f, 1e-5f);
    EXPECT_NEAR(Dot(scene.worldForward, scene.worldUp), 0.0f, 1e-5f);
    // Requiring side × up to equal forward also fixes the handedness, not just the angles between
    // the axes.
    ExpectNear(Cross(scene.worldSide, scene.worldUp), scene.worldForward, 1e-5f);
    EXPECT_NE(scene.worldUp.y, 1.0f);  // it did roll and pitch
}

TEST_F(RigidBody, YawStaysWithinOneTurnAndKeepsItsDirection)
{
    struct Case {
        float yaw;
        float rate;
    };
    // Yaws just inside ±π stepping outward, so one step must wrap to the other side while keeping
    // the direction.
    for (const Case& c : {Case{3.14f, 1.0f}, Case{-3.14f, -1.0f}}) {
        scene.bodyYaw = c.yaw;
        scene.yawRate = c.rate;
        MoveRigidBody(scene);
        EXPECT_NEAR(scene.yawRate, c.rate, 1e-4f);  // the rest shape keeps its inertia
        // The expected direction comes from the unwrapped yaw in double precision. Comparing sin
        // and cos avoids depending on where the wrap lands.
        const double expected = static_cast<double>(c.yaw) + static_cast<double>(scene.yawRate) * scene.stepSeconds;
        EXPECT_LE(std::fabs(scene.bodyYaw), 3.1415927f);
        EXPECT_NEAR(scene.bodyForward.x, std::sin(expected), 1e-5);
        EXPECT_NEAR(scene.bodyForward.z, std::cos(expected), 1e-5);
    }
}

TEST_F(RigidBody, SlowTurnsStillCountAfterDaysOfTurning)
{
    // A yaw summed for days: a float this large would drop a slow turn.
    scene.bodyYaw = 100000.0f;
    scene.yawRate = 0.05f;
    MoveRigidBody(scene);
    // Measures from after one step, so whatever the first step does to the large yaw is not
    // counted.
    const float start = scene.bodyYaw;
    for (int i = 0; i < 10; ++i)
        MoveRigidBody(scene);
    // Ten steps at 0.05 rad/s must add 0.5 × dt, about 0.0083 rad.
    EXPECT_NEAR(scene.bodyYaw - start, 10.0f * 0.05f * scene.stepSeconds, 1e-5f);
}

}  // namespace
