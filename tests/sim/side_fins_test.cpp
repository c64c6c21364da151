/*
 * Tests two functions. MoveSideFins moves each side fin's inner and outer angles from its spread
 * and unfold flags. BuildSideFinWebs turns those angles into edge curves in locals and two-faced
 * web strips in the scene. A fin at rest locks folded, and only its unfold flag frees it. A freed
 * fin near rest that is not spread locks again once unfold is cleared. Left and right fins keep
 * separate flags and state.
 */
#include "sim_fixture.h"

#include <cmath>

namespace {

// The inner angle a fin holds at rest, in radians. kDegree converts degrees to radians.
constexpr float kNine = 0.15707964f;
constexpr float kDegree = 0.017453292f;

class SideFins : public SimTest {
protected:
    void Step(int steps = 1)
    {
        for (int i = 0; i < steps; ++i) {
            MoveSideFins(scene, locals);
            // Only the first call sees firstStep set. Every later call runs as an ordinary step.
            scene.firstStep = 0;
        }
    }
};

TEST_F(SideFins, FinAtRestLocksAndNeedsBothFlagsToUnfold)
{
    Step();
    EXPECT_EQ(scene.leftFinFolded, 1);
    EXPECT_EQ(scene.rightFinFolded, 1);

    scene.leftFinSpread = 1;  // spread alone does not release the lock
    Step(30);
    EXPECT_EQ(scene.leftFinFolded, 1);
    // While locked, both angles are held exactly at their rest values.
    EXPECT_EQ(scene.leftFinAngle, kNine);
    EXPECT_EQ(scene.leftFinOuterAngle, 0.0f);

    scene.leftFinUnfold = 1;
    // With both flags set, 60 steps (1 s) open the inner angle past 45°.
    Step(60);
    EXPECT_EQ(scene.leftFinFolded, 0);
    EXPECT_GT(scene.leftFinAngle, 45.0f * kDegree);
    EXPECT_EQ(scene.rightFinFolded, 1);  // the other fin keeps its own flags
    EXPECT_EQ(scene.rightFinAngle, kNine);
}

TEST_F(SideFins, FinReleasedNearRestLocksAgainUnlessSpread)
{
    Step();
    scene.rightFinUnfold = 1;
    // One step with unfold unlocks the fin. Clearing unfold while the fin is still near rest locks
    // it again on the next step.
    Step();
    EXPECT_EQ(scene.rightFinFolded, 0);
    scene.rightFinUnfold = 0;
    Step();
    EXPECT_EQ(scene.rightFinFolded, 1);
}

TEST_F(SideFins, OuterAngleNeverTrailsFurtherThanItsLimit)
{
    Step();
    scene.leftFinUnfold = scene.rightFinUnfold = 1;
    // Three cycles of 90 steps spreading and 90 steps relaxing, checked at every step.
    for (int cycle = 0; cycle < 3; ++cycle) {
        for (int spread : {1, 0}) {
            scene.leftFinSpread = scene.rightFinSpread = spread;
            for (int i = 0; i < 90; ++i) {
                Step();
                // The outer angle may trail, but by no more than 0.7 times the inner angle's
                // opening from rest.
                EXPECT_GE(scene.leftFinOuterAngle, -0.7f * (scene.leftFinAngle - kNine) - 1e-6f);
                EXPECT_GE(scene.rightFinOuterAngle, -0.7f * (scene.rightFinAngle - kNine) - 1e-6f);
            }
        }
    }
}

class SideFinWebs : public SideFins {
protected:
    // Sets both fins' angles directly after one step, then builds, so the webs are tested apart
    // from the fin motion.
    void Build(float inner, float outer)
    {
        Step();
        scene.leftFinAngle = scene.rightFinAngle = inner;
        scene.leftFinOuterAngle = scene.rightFinOuterAngle = outer;
        BuildSideFinWebs(scene, locals);
    }
};

TEST_F(SideFinWebs, EqualAnglesGiveStraightEdges)
{
    Build(0.6f, 0.6f);
    for (const Vec3* edge : {locals.leftUpperEdge, locals.rightLowerEdge}) {
        const Vec3 first = Unit(edge[1] - edge[0]);
        for (int i = 1; i < 10; ++i)
            ExpectNear(Unit(edge[i + 1] - edge[i]), first, 1e-5f);
    }
    // With equal angles each edge is a straight run of 10 segments: 3.8 long for the upper edge
    // and 3.2 for the lower.
    EXPECT_NEAR(Length(locals.leftUpperEdge[10] - locals.leftUpperEdge[0]), 3.8f, 1e-4f);
    EXPECT_NEAR(Length(locals.leftLowerEdge[10] - locals.leftLowerEdge[0]), 3.2f, 1e-4f);
}

TEST_F(SideFinWebs, RestingFinBendsBackAlongItsSideAndShowsBothFaces)
{
    // Inner angle at rest and outer angle zero make the fin lie back along the body. The upper
    // edge spans more than 3.5 backward, and the right fin reaches under 0.5 sideways.
    Build(kNine, 0.0f);
    const Vec3 span = locals.leftUpperEdge[10] - locals.leftUpperEdge[0];
    EXPECT_GT(Dot(span, locals.finBackward), 3.5f);
    EXPECT_LT(Dot(locals.rightUpperEdge[10] - locals.rightUpperEdge[0], locals.finRight), 0.5f);

    struct Pair {
        const SheetVertex* shown;
        const SheetVertex* reversed;
    };
    for (const Pair& p : {Pair{scene.leftWebUpperStrip, scene.leftWebLowerStrip},
                          Pair{scene.rightWebUpperStrip, scene.rightWebLowerStrip}}) {
        for (int i = 0; i < kWebStripVertices; ++i) {
            // Each lower strip repeats its upper strip exactly, with negated normals, so both
            // faces render.
            ExpectNear(p.shown[i].position, p.reversed[i].position, 0.0f);
            ExpectNear(p.shown[i].normal, -p.reversed[i].normal, 0.0f);
            EXPECT_NEAR(Length(p.shown[i].normal), 1.0f, 1e-5f);
        }
    }
    // The right fin mirrors the left one.
    EXPECT_NEAR(locals.rightUpperEdge[10].x, -locals.leftUpperEdge[10].x, 1e-4f);
    EXPECT_NEAR(locals.rightUpperEdge[10].z, locals.leftUpperEdge[10].z, 1e-4f);
}

}  // namespace
