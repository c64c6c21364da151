#include "sim_fixture.h"

#include <cmath>

namespace {

class WaterForces : public SimTest {
protected:
    // The stages that feed the forces, on a body that keeps its rest shape.
    void Prepare()
    {
        ReoriginLocalFrame(scene, locals);
        MoveRigidBody(scene);
        MoveSideFins(scene, locals);
        BuildSideFinWebs(scene, locals);
    }
};

TEST_F(WaterForces, DriftingBodyFeelsOnlyTheQuadraticBrake)
{
    scene.localVelocity = {0, 0, 3};
    Prepare();
    scene.firstStep = 0;
    ApplyWaterForces(scene, locals);
    for (int k = 0; k < kSliceCount; ++k)
        EXPECT_NEAR(Length(scene.dragPointForces[k]), 0.0f, 1e-3f) << k;
    ExpectNear(scene.netForce, {0, 0, -18}, 1e-3f);
    ExpectNear(scene.netTorque, {0, 0, 0}, 1e-2f);
    EXPECT_FLOAT_EQ(scene.localSpeed, 3.0f);
}

TEST_F(WaterForces, SidewaysMotionIsResistedAgainstTheMotion)
{
    Prepare();
    scene.firstStep = 0;
    // Every drag point was half a unit to the left a step ago: moving right.
    for (Vec3& p : scene.prevDragPoints)
        p.x -= 0.5f;
    ApplyWaterForces(scene, locals);
    const float speed = 0.5f / scene.stepSeconds;
    for (int k = 0; k < kSliceCount; ++k) {
        EXPECT_NEAR(scene.dragPointNormalSpeed[k], speed, 1e-2f);
        EXPECT_NEAR(scene.dragPointForces[k].x, -(8.0f * speed + speed * speed) * scene.dragPointArea[k], 1.0f);
    }
    EXPECT_LT(scene.netForce.x, 0.0f);
}

TEST_F(WaterForces, FinForceGrowsWithSpreadAndNeedsHistory)
{
    Prepare();
    scene.firstStep = 0;
    auto forceAt = [&](float innerAngle, int firstStep) {
        auto copy = std::make_unique<SceneState>(scene);
        copy->firstStep = firstStep;
        copy->leftFinAngle = innerAngle;
        // The fin moved a unit along its normal since the last step.
        copy->leftWebCentroid += Vec3(1, 0, 0);
        ApplyWaterForces(*copy, locals);
        return Length(copy->leftWebForce);
    };
    const float full = forceAt(50.0f * 0.017453292f, 0);
    EXPECT_GT(full, 0.0f);
    EXPECT_NEAR(forceAt(45.0f * 0.017453292f, 0), full, 1e-3f * full);
    EXPECT_NEAR(forceAt(28.0f * 0.017453292f, 0), 0.5f * full, 1e-3f * full);
    EXPECT_EQ(forceAt(9.0f * 0.017453292f, 0), 0.0f);  // a fin at rest gives nothing
    EXPECT_EQ(forceAt(11.0f * 0.017453292f, 0), 0.0f);
    EXPECT_EQ(forceAt(50.0f * 0.017453292f, 1), 0.0f);  // first step: no history
}

TEST_F(WaterForces, JointVelocitiesCarryTheStepsMotion)
{
    scene.localVelocity = {0, 0, 6};
    Prepare();
    ApplyWaterForces(scene, locals);
    for (int j = 0; j < kJointCount; ++j)
        ExpectNear(scene.jointVelocities[j], {0, 0, 6}, 1e-3f);
}

}  // namespace
