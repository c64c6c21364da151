#include "sim/step_frame.h"

#include "sim_fixture.h"

namespace {

class Step : public SimTest {};

TEST_F(Step, FirstStepDrawsTheFirstLegThenTheCruiseTime)
{
    SeedSceneRandom(31);
    for (int i = 0; i < 3; ++i)
        SceneRand();  // the wander target's first leg
    const float cruise = 10.0f + 10.0f * (static_cast<float>(SceneRand()) / 32767.0f);

    SeedSceneRandom(31);
    EXPECT_EQ(StepFrame(scene), 0);
    EXPECT_EQ(scene.cruiseLimit, cruise);
    EXPECT_EQ(scene.firstStep, 0);
    EXPECT_EQ(scene.stepSeconds, 0.016666668f);
    EXPECT_EQ(scene.simClock, 0.016666668f);
    EXPECT_EQ(scene.wanderPeriod, 30.0f);
    // Fin tips and web centroids got their first values.
    EXPECT_NE(Length(scene.leftFinTip), 0.0f);
    EXPECT_EQ(scene.leftWebForce, Vec3(0, 0, 0));
    EXPECT_EQ(scene.smallFinIndices[4], 5);
}

TEST_F(Step, StepsKeepTheBodyInOnePiece)
{
    scene.drawFadeClock = 2.0f;  // the stroke beats
    for (int i = 0; i < 600; ++i)
        StepFrame(scene);
    for (int k = 0; k < kCentreSegments; ++k)
        EXPECT_NEAR(Length(scene.centreline[k] - scene.centreline[k + 1]), scene.centreSegmentLengths[k], 1e-4f);
    // The surface still hangs on the centreline: the snout vertex sits at the tip.
    EXPECT_LT(Length(scene.sheetVertsRight[0].position - scene.centreline[0]), 1.0f);
    EXPECT_GT(Length(scene.worldPosition), 1.0f);
}

}  // namespace
