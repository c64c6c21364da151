/*
 * Tests the spine stages. StepBendOscillator drives bendAngle and bendRate toward a steady bend
 * set by strokeCommand. MoveSpineJoints moves the joint chain to follow that bend while keeping
 * each segment's spacing. BuildCentrelineArcs lays the centreline and head arc through the joints.
 * Tests call the stages directly on the fixture's straight rest pose, running the oscillator
 * before the joints where both are needed.
 */
#include "sim_fixture.h"

#include <cmath>

namespace {

class Spine : public SimTest {};

TEST_F(Spine, RestingSpineWithoutCommandStaysStraight)
{
    Vec3 before[kJointCount];
    // Snapshot of the rest joints, compared after two seconds of steps.
    std::copy(std::begin(scene.joints), std::end(scene.joints), before);
    for (int i = 0; i < 120; ++i) {
        StepBendOscillator(scene);
        MoveSpineJoints(scene, locals);
    }
    EXPECT_EQ(scene.bendAngle, 0.0f);
    for (int j = 0; j < kJointCount; ++j)
        ExpectNear(scene.joints[j], before[j], 1e-5f);
}

TEST_F(Spine, ConstantCommandSettlesOnTheSteadyBend)
{
    // Each command runs 20 s so the oscillator settles. The second command starts from the first
    // command's bend.
    for (const float command : {1.0f, -4.0f}) {
        scene.strokeCommand = command;
        for (int i = 0; i < 60 * 20; ++i)
            StepBendOscillator(scene);
        // k must equal the rest pose's bendStiffness for the balance below to hold.
        const float k = 2.2f, x = scene.bendAngle;
        // 20 k^3 x (1 + 0.03 x^2) = 30 k^2 c
        EXPECT_NEAR(20.0f * k * k * k * x * (1.0f + 0.03f * x * x), 30.0f * k * k * command, 1e-3f);
        EXPECT_NEAR(scene.bendRate, 0.0f, 1e-4f);
    }
}

TEST_F(Spine, SteadyBendTurnsHeadHalfAndMidBodyFullAngle)
{
    // bendAngle is set directly and the oscillator is not run, so the joints settle on a fixed
    // bend over 10 s.
    scene.bendStiffness = 2.2f;
    scene.bendAngle = 2.0f;
    for (int i = 0; i < 60 * 10; ++i)
        MoveSpineJoints(scene, locals);
    const float a = 0.12217305f * 2.0f;  // 7 degrees per unit of bend
    const Vec3 m = Unit(scene.joints[1] - scene.joints[2]);
    const Vec3 head = Unit(scene.joints[0] - scene.joints[1]);
    const Vec3 mid = Unit(scene.joints[3] - scene.joints[2]);
    // The head turns half the angle from the segment behind it. The mid segment turns the full
    // angle, measured against −m because it points the other way.
    EXPECT_NEAR(std::acos(Dot(head, m)), a / 2.0f, 1e-3f);
    EXPECT_NEAR(std::acos(Dot(mid, -m)), a, 1e-3f);
    // Both turn toward the same side s = up x m.
    const Vec3 s(m.z, 0, -m.x);
    EXPECT_GT(Dot(head, s), 0.0f);
    EXPECT_GT(Dot(mid, s), 0.0f);
    // tailSwing holds the full angle a, 0.244 rad for a bend of 2.
    EXPECT_NEAR(scene.tailSwing, a, 1e-4f);
}

TEST_F(Spine, TailJointFoldedPastItsGoalIsPushedWithTheObtuseAngle)
{
    scene.bendStiffness = 2.2f;
    // Joint 4 folded forward at 150 degrees from its goal straight behind joint 3.
    const float folded = 150.0f * 0.017453292f;
    scene.joints[4] = scene.joints[3] + 4.0f * Vec3(std::sin(folded), 0, -std::cos(folded));
    MoveSpineJoints(scene, locals);
    const float k = 2.2f;
    // The whole force acted for one step: |v| = 70 k^3 * 2 theta * dt.
    const float theta = Length(scene.jointVelocities[4]) / (70.0f * k * k * k * 2.0f * scene.stepSeconds);
    EXPECT_NEAR(theta, folded, 1e-3f);
}

TEST_F(Spine, EveryTailSegmentKeepsItsSpacing)
{
    scene.bendStiffness = 2.2f;
    scene.bendAngle = 5.0f;
    // Large tail velocities test that the spacing holds after a single step, not only after the
    // joints settle.
    scene.jointVelocities[4] = {30, 0, 10};
    scene.jointVelocities[5] = {-40, 0, 5};
    scene.jointVelocities[6] = {0, 0, 90};
    MoveSpineJoints(scene, locals);
    // Spacing r is the distance from joint r to joint r−1. The head segment, joint 0 to joint 1,
    // uses spacing 1.
    for (int r = 2; r <= 6; ++r)
        EXPECT_NEAR(Length(scene.joints[r] - scene.joints[r - 1]), scene.jointSpacing[r], 1e-4f) << "joint " << r;
    EXPECT_NEAR(Length(scene.joints[0] - scene.joints[1]), scene.jointSpacing[1], 1e-4f);
}

class CentrelineArcs : public SimTest {};

TEST_F(CentrelineArcs, StraightJointsGiveTheRestCentreline)
{
    // BuildCentrelineArcs reads midSnout from locals, so it is placed 3 units from joint 1 toward
    // joint 2.
    locals.midSnout = scene.joints[1] + 3.0f * Unit(scene.joints[2] - scene.joints[1]);
    Vec3 rest[kCentrelinePoints];
    std::copy(std::begin(scene.centreline), std::end(scene.centreline), rest);
    BuildCentrelineArcs(scene, locals);
    for (int i = 0; i < kCentrelinePoints; ++i)
        ExpectNear(scene.centreline[i], rest[i], 1e-5f);
    // Points along the straight body are unevenly spaced: 7.375 from point 0 to point 1, 0.75 to
    // point 2, and 0.125 near point 40.
    EXPECT_NEAR(scene.centreline[0].z - scene.centreline[1].z, 7.375f, 1e-5f);
    EXPECT_NEAR(scene.centreline[1].z - scene.centreline[2].z, 0.75f, 1e-5f);
    EXPECT_NEAR(scene.centreline[40].z - scene.centreline[41].z, 0.125f, 1e-5f);
    for (int i = 0; i < kCentreSegments; ++i)
        ExpectNear(scene.centreTangents[i], {0, 0, 1}, 1e-6f);
}

TEST_F(CentrelineArcs, RightAngleBendMakesAQuarterCircle)
{
    // Head segment turned 90 degrees to the right of the body.
    scene.joints[0] = scene.joints[1] + Vec3(10, 0, 0);
    locals.midSnout = scene.joints[1] + 3.0f * Unit(scene.joints[2] - scene.joints[1]);
    BuildCentrelineArcs(scene, locals);
    // The head arc starts along +z and ends along +x, the snout's direction.
    ExpectNear(Unit(scene.headArc[1] - scene.headArc[0]), Unit(Vec3(std::sin(0.19634954f), 0, std::cos(0.19634954f))),
               1e-5f);
    ExpectNear(Unit(scene.headArc[8] - scene.headArc[7]), {1, 0, 0}, 1e-5f);
    // It turns at a constant rate: a sixteenth of a half turn per step.
    for (int i = 1; i < 7; ++i) {
        const Vec3 before = Unit(scene.headArc[i] - scene.headArc[i - 1]);
        const Vec3 after = Unit(scene.headArc[i + 1] - scene.headArc[i]);
        // fmin keeps acos defined when rounding pushes the dot product just above 1.
        EXPECT_NEAR(std::acos(std::fmin(1.0f, Dot(before, after))), 3.14159265f / 16.0f, 1e-3f) << i;
    }
}

}  // namespace
