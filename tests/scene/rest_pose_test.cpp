/*
 * Tests BuildRestPose on a fresh SceneState. It checks the mass and inertia, the joints centred on
 * the mass centre, the centreline segments and frames, the slice bindings and drag areas, the body
 * surface on the skeleton, and the members left at rest. The pose is built once for the suite and
 * only read. A separate test checks that the build repeats byte for byte and draws no random
 * numbers.
 */
#include "scene/rest_pose.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "scene/body_surface.h"
#include "scene/scene_messages.h"
#include "scene/scene_random.h"

namespace {

class RestPose : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pose = new SceneState();
        BuildRestPose(*pose);
    }
    static void TearDownTestSuite() { delete pose; }
    static SceneState* pose;
};
SceneState* RestPose::pose = nullptr;

TEST_F(RestPose, MassAndInertia)
{
    EXPECT_NEAR(pose->totalMass, 152.43f, 0.01f);
    EXPECT_NEAR(pose->yawInertia, 3286.9f, 0.1f);
    // Pitch and yaw inertia must be the very same value.
    EXPECT_EQ(pose->pitchInertia, pose->yawInertia);
    float sum = 0.0f;
    for (float w : pose->massPointWeights)
        sum += w;
    EXPECT_EQ(sum, pose->totalMass);
    // The mass centre is the origin once setup is done.
    Vec3 moment{0.0f, 0.0f, 0.0f};
    // The weighted sum of the centred points is the first moment; a result near zero puts the mass
    // centre at the origin.
    for (int k = 0; k < kSliceCount; ++k)
        moment += pose->massPointWeights[k] * pose->massPointsCentred[k];
    EXPECT_NEAR(Length(moment), 0.0f, 1e-3f);
    for (int k = 0; k < kSliceCount; ++k) {
        // Slices are one unit apart; for example, slice 0 sits at 12.5 - 3.48525 = 9.01475, and
        // all four point copies agree at rest.
        EXPECT_NEAR(pose->massPoints[k].z, 12.5f - k - 3.48525f, 1e-4f) << k;
        EXPECT_EQ(pose->massPointsAligned[k], pose->massPoints[k]);
        EXPECT_EQ(pose->massPointsReference[k], pose->massPoints[k]);
        EXPECT_EQ(pose->massPointsCentred[k], pose->massPoints[k]);
    }
}

TEST_F(RestPose, JointsAreCentredOnTheMassCentre)
{
    // Successive joints differ by 10, 5, 4, 3, 2 and 1, which matches jointSpacing[1..6].
    const float expected[7] = {9.5148f, -0.4852f, -5.4852f, -9.4852f, -12.4852f, -14.4852f, -15.4852f};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(pose->joints[k].x, 0.0f) << k;
        EXPECT_EQ(pose->joints[k].y, 0.0f) << k;
        EXPECT_NEAR(pose->joints[k].z, expected[k], 1e-4f) << k;
    }
    for (const Vec3& direction : pose->segmentDirections)
        EXPECT_EQ(direction, (Vec3{0.0f, 0.0f, 1.0f}));
    const float spacing[7] = {0, 10, 5, 4, 3, 2, 1};
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(pose->jointSpacing[k], spacing[k]) << k;
    // The centreline runs from the nose-tip joint to the tail-end joint.
    EXPECT_EQ(pose->centreline[0], pose->joints[0]);
    // The centreline has 42 points, with indices 0 to 41.
    EXPECT_EQ(pose->centreline[41], pose->joints[6]);
}

TEST_F(RestPose, CentrelineSegmentsAndFrames)
{
    // Runs of equal segments: the long one to the nose tip, then the slices.
    const struct {
        int count;
        float length;
    } runs[] = {{1, 7.375f}, {7, 0.75f}, {1, 0.625f}, {15, 0.5f}, {1, 0.375f}, {15, 0.25f}, {1, 0.125f}};
    float sum = 0.0f;
    int k = 0;
    for (const auto& run : runs) {
        for (int n = 0; n < run.count; ++n, ++k) {
            EXPECT_EQ(pose->centreSegmentLengths[k], run.length) << k;
            sum += pose->centreSegmentLengths[k];
            EXPECT_EQ(pose->centreTangents[k], (Vec3{0.0f, 0.0f, 1.0f})) << k;
            EXPECT_EQ(pose->centreUps[k], (Vec3{0.0f, 1.0f, 0.0f})) << k;
            EXPECT_EQ(pose->centreSides[k], (Vec3{1.0f, 0.0f, 0.0f})) << k;
        }
    }
    EXPECT_EQ(k, kCentreSegments);
    // An exact comparison holds because every length is a multiple of 1/8, so no partial sum
    // rounds.
    EXPECT_EQ(sum, 25.0f);
    EXPECT_EQ(pose->headArc[0].z, 0.375f);
    EXPECT_EQ(pose->headArc[7].z, 5.625f);
    EXPECT_EQ(pose->headArc[8].z, 13.0f);
    EXPECT_EQ(pose->bodyArcs[0].z, -0.25f);
    EXPECT_EQ(pose->bodyArcs[16].z, -8.125f);
    EXPECT_EQ(pose->bodyArcs[31].z, -11.875f);
    EXPECT_EQ(pose->bodyArcs[32].z, -12.0f);
}

TEST_F(RestPose, SlicesBindToTheirSegments)
{
    // Slices 0 to 6 all fall in segment 0, the long segment of 7.375.
    const int segments[25] = {0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 5, 6, 7, 9, 11, 13, 15, 17, 19, 21, 23, 26, 30, 34, 38};
    for (int k = 0; k < kSliceCount; ++k) {
        EXPECT_EQ(pose->massPointSegment[k], segments[k]) << k;
        EXPECT_EQ(pose->dragPointSegment[k], pose->massPointSegment[k]) << k;
        EXPECT_EQ(pose->dragPointOffset[k], pose->massPointOffset[k]) << k;
        EXPECT_LE(pose->massPointOffset[k], 0.0f) << k;
        // Same point on the centred skeleton, reached by a different rounding path.
        EXPECT_NEAR(Length(pose->dragPoints[k] - pose->massPoints[k]), 0.0f, 1e-5f) << k;
        EXPECT_EQ(pose->dragPointTangents[k], (Vec3{0.0f, 0.0f, 1.0f})) << k;
        EXPECT_EQ(pose->dragPointSides[k], (Vec3{1.0f, 0.0f, 0.0f})) << k;
        EXPECT_EQ(pose->dragPointUps[k], (Vec3{0.0f, 1.0f, 0.0f})) << k;
    }
    for (int k = 0; k <= 6; ++k)
        EXPECT_EQ(pose->massPointOffset[k], -0.5f - k) << k;
}

// Slice 3 keeps its full height sum, and the fins add area along the rear.
TEST_F(RestPose, DragAreaPerSlice)
{
    struct Case {
        int slice;
        float factor;
        float addend;
    };
    const Case cases[] = {{2, 0.7f, 0.0f},        {3, 1.0f, 0.0f},   {4, 0.7f, 0.0f},  {8, 0.7f, 0.935f},
                          {17, 0.8f, 2.1750002f}, {20, 0.95f, 0.0f}, {23, 1.0f, 0.0f}, {24, 1.0f, -1.45f}};
    for (const Case& c : cases) {
        // Each slice is sampled at its centre depth, k + 0.5.
        float height = EvalProfile(heightProfile, c.slice + 0.5f);
        // The area is 1.7 times the height, times the slice's factor, plus its addend; for
        // example, slice 3 is 1.7 times its height.
        EXPECT_NEAR(pose->dragPointArea[c.slice], 1.7f * height * c.factor + c.addend, 1e-5f) << c.slice;
    }
}

TEST_F(RestPose, BodySurfaceSitsOnTheCentredSkeleton)
{
    const Vec3 nose = pose->joints[0];
    for (int c = 0; c < 19; ++c) {
        // Every vertex of the nose ring sits on joint 0, and the left ones face +z.
        EXPECT_EQ(pose->sheetVertsLeft[c].position, nose) << c;
        EXPECT_EQ(pose->sheetVertsRight[c].position, nose) << c;
        EXPECT_EQ(pose->sheetVertsLeft[c].normal, (Vec3{0.0f, 0.0f, 1.0f})) << c;
    }
    // The last ring lies 25 behind the nose, and its middle column 24.5 behind.
    EXPECT_NEAR(pose->sheetVertsLeft[19 * 54].position.z, nose.z - 25.0f, 1e-4f);
    EXPECT_NEAR(pose->sheetVertsLeft[19 * 54 + 9].position.z, nose.z - 24.5f, 1e-4f);
    for (int i = 0; i < kSheetVertexCount; ++i) {
        const SheetVertex& l = pose->sheetVertsLeft[i];
        const SheetVertex& r = pose->sheetVertsRight[i];
        ASSERT_EQ(r.position.x, -l.position.x) << i;
        ASSERT_EQ(r.position.y, l.position.y) << i;
        ASSERT_EQ(r.position.z, l.position.z) << i;
        ASSERT_EQ(r.normal.x, -l.normal.x) << i;
        ASSERT_EQ(l.u + l.v + r.u + r.v, 0.0f) << i;
    }
}

TEST_F(RestPose, LeavesFollowStateAtRestAndOtherMembersAlone)
{
    const Vec3 zero{0.0f, 0.0f, 0.0f};
    EXPECT_EQ(pose->followPoint, zero);
    EXPECT_EQ(pose->followVelocity, zero);
    EXPECT_EQ(pose->followSpeed, 0.0f);
    EXPECT_EQ(pose->localOffset, zero);
    EXPECT_EQ(pose->wanderTarget, (Vec3{0.0f, 5.0f, 0.0f}));
    EXPECT_EQ(pose->firstStep, 1);
    EXPECT_EQ(pose->leftFinAngle, 0.15707964f);
    EXPECT_EQ(pose->huePhaseLength, 20.0f);
    EXPECT_EQ(pose->prevDragPoints[0], zero);
}

// Setup is deterministic and must not consume random numbers: the sequence
// seeded before it continues untouched after it.
TEST(RestPoseRuns, AreRepeatableAndDrawNoRandomNumbers)
{
    // Any message shown during the build fails the test.
    SetSceneMessageHandler([](const char* text, const char*) { ADD_FAILURE() << "message shown: " << text; });
    auto first = std::make_unique<SceneState>();
    auto second = std::make_unique<SceneState>();
    SeedSceneRandom(1);
    BuildRestPose(*first);
    // 41 is taken as the first value after seeding with 1, so this holds only if the build drew
    // none.
    EXPECT_EQ(SceneRand(), 41);
    BuildRestPose(*second);
    // A bytewise compare, padding included, so the two builds must leave identical bytes.
    EXPECT_EQ(std::memcmp(first.get(), second.get(), sizeof(SceneState)), 0);
    // Restores the default handler so later tests are unaffected.
    SetSceneMessageHandler(nullptr);
}

}  // namespace
