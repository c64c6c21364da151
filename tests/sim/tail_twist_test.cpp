/*
 * Tests TwistTailAndSkin on a body that starts straight. The fixture saves the rest centreline
 * once. Each Twist call puts that centreline back and resets every segment frame to the fixed axes
 * before the call, so only the twist state (twistAngle, twistRate, twistDrive, tailPitchDegrees)
 * carries from one call to the next. The cases cover several things: the decay of a released
 * twist, when the drive feeds the rate, the pointer swerve taking over the drive, tail pitch
 * needing a sideways bend, and the skin keeping the snout, unit seam normals and segment lengths.
 */
#include "sim_fixture.h"

#include <cmath>

namespace {

class TailTwist : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        // This is taken after SimTest::SetUp, so restLine is the fixture's starting centreline.
        std::copy(std::begin(scene.centreline), std::end(scene.centreline), restLine);
    }
    // Stages 8 and 9 rebuild the straight frames every step; so does this.
    void Twist()
    {
        // Restoring the line first stops each call from twisting an already twisted body.
        std::copy(std::begin(restLine), std::end(restLine), scene.centreline);
        for (int i = 0; i < kCentreSegments; ++i) {
            scene.centreTangents[i] = {0, 0, 1};
            scene.centreUps[i] = {0, 1, 0};
            scene.centreSides[i] = {1, 0, 0};
        }
        TwistTailAndSkin(scene, locals);
    }
    Vec3 restLine[kCentrelinePoints];
};

TEST_F(TailTwist, TwistDiesOutAsAnUnderdampedOscillation)
{
    scene.twistAngle = 1.0f;
    bool changedSign = false;
    for (int i = 0; i < 60 * 5; ++i) {
        Twist();
        // The drive stays zero, so only the starting angle of 1 sets the motion traced here.
        EXPECT_EQ(scene.twistDrive, 0.0f);
        // The tolerance is absolute 1e-3 plus a small share of the pitch, so large pitches get a
        // little more room.
        EXPECT_NEAR(scene.tailPitchDegrees, -180.0f * scene.twistAngle,
                    1e-3f + 1e-5f * std::fabs(scene.tailPitchDegrees));
        changedSign = changedSign || scene.twistAngle < 0.0f;
    }
    EXPECT_TRUE(changedSign);
    // After 300 calls the angle must have fallen below 1e-3, having crossed zero on the way.
    EXPECT_LT(std::fabs(scene.twistAngle), 1e-3f);
}

TEST_F(TailTwist, DriveIsCutWhileTheTailPitchesMoreThanTwentyDegrees)
{
    scene.worldSide = Unit({1, 0.5f, 0});
    const float s = scene.worldSide.y;
    // Unit(1, 0.5, 0) gives s of about 0.4472, so drive is about 3000 * 0.0894 + 6000 * 0.4472,
    // roughly 268 + 2683 = 2952.
    const float drive = 3000.0f * s * s * s + 6000.0f * s;
    struct Case {
        float pitchDegrees;
        float rate;
    };
    // At 30 and -25 degrees the pitch is beyond twenty either way, so the rate stays 0 although
    // the drive is still computed. At 10 degrees the rate gains 0.0001 * drive * stepSeconds,
    // about 0.0049 if stepSeconds is 1/60.
    for (const Case& c : {Case{30.0f, 0.0f}, Case{-25.0f, 0.0f}, Case{10.0f, 0.0001f * drive * scene.stepSeconds}}) {
        scene.tailPitchDegrees = c.pitchDegrees;
        // Each case starts from rest, so no rate left from the previous case adds in.
        scene.twistAngle = scene.twistRate = 0.0f;
        Twist();
        EXPECT_NEAR(scene.twistDrive, drive, 1e-2f);
        EXPECT_NEAR(scene.twistRate, c.rate, 1e-7f);
    }

    // While the user interacts, twistDrive takes locals.pointerSwerve as it stands.
    scene.userInteracting = 1;
    locals.pointerSwerve = 1234.0f;
    Twist();
    EXPECT_EQ(scene.twistDrive, 1234.0f);
}

TEST_F(TailTwist, TailPitchesOnlyWithASidewaysBend)
{
    scene.tailPitchDegrees = 15.0f;
    Twist();
    // Straight body: a 15-degree pitch alone leaves every tangent level.
    for (int i = 0; i < kCentreSegments; ++i)
        EXPECT_NEAR(scene.centreTangents[i].y, 0.0f, 1e-6f) << i;

    // Bend the body sideways behind segment 23.
    std::copy(std::begin(restLine), std::end(restLine), scene.centreline);
    // Segments after 23 turn 0.2 rad about y. Each side is rebuilt as up × tangent so every frame
    // stays orthogonal.
    for (int i = 0; i < kCentreSegments; ++i) {
        const float a = i > 23 ? 0.2f : 0.0f;
        scene.centreTangents[i] = {std::sin(a), 0, std::cos(a)};
        scene.centreUps[i] = {0, 1, 0};
        scene.centreSides[i] = Cross({0, 1, 0}, scene.centreTangents[i]);
    }
    scene.tailPitchDegrees = 15.0f;
    scene.twistAngle = scene.twistRate = 0.0f;
    TwistTailAndSkin(scene, locals);
    // The pitch starts at segment 15, ahead of the bend, and grows toward the tail.
    EXPECT_EQ(scene.centreTangents[14].y, 0.0f);
    EXPECT_NE(scene.centreTangents[15].y, 0.0f);
    EXPECT_GT(std::fabs(scene.centreTangents[30].y), std::fabs(scene.centreTangents[16].y));
}

TEST_F(TailTwist, SkinKeepsTheSnoutAndSmoothsTheTailSeams)
{
    scene.twistAngle = 0.1f;
    const Vec3 snout = scene.centreline[0];
    Twist();
    // A zero tolerance: the snout point must be exactly unchanged.
    ExpectNear(scene.centreline[0], snout, 0.0f);
    for (const SheetVertex* half : {scene.sheetVertsRight, scene.sheetVertsLeft}) {
        // Each half is paired with its own local normal array.
        const Vec3* local = half == scene.sheetVertsRight ? scene.sheetNormalLocalRight : scene.sheetNormalLocalLeft;
        for (int c = 0; c < kSheetColumns; ++c) {
            // Rings 43, 45 and 47 must come out with unit normals. Rings 10, 44 and 50 keep the
            // length of their local normal.
            for (int ring : {43, 45, 47})
                EXPECT_NEAR(Length(half[ring * kSheetColumns + c].normal), 1.0f, 1e-5f);
            for (int ring : {10, 44, 50}) {
                const int i = ring * kSheetColumns + c;
                EXPECT_NEAR(Length(half[i].normal), Length(local[i]), 1e-5f);
            }
        }
    }
    // Rear segments keep their rest lengths while they twist.
    for (int k = 0; k < kCentreSegments; ++k)
        EXPECT_NEAR(Length(scene.centreline[k] - scene.centreline[k + 1]), scene.centreSegmentLengths[k], 1e-5f);
}

}  // namespace
