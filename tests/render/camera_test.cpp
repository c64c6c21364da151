/*
 * Tests the camera director against a fresh SceneState in each test. InitFirstDraw sets the
 * opening shot and hue. DirectCamera returns this frame's eye and cuts when the timer runs out or
 * the view is too close or too steep. UpdateFollowPoint moves the look-at point, and
 * BuildCameraMatrices turns the eye and follow point into matrices. An expired shot of kind 0 is
 * followed by a cut that sets kind 1, and kind 1 by a cut that sets kind 0. Tests that predict
 * drawn values reseed SceneRand and replay its draws, so they rely on the order in which the code
 * consumes them.
 */
#include "render/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "scene/scene_random.h"
#include "scene/scene_state.h"

namespace {

// Radians per degree, used to turn the degree ranges below into the radians the scene stores.
constexpr float kDegree = 0.017453292f;

// Divides by 32767, so a draw of 32767 gives exactly 1 and a draw of 0 gives 0.
float Draw()
{
    return static_cast<float>(SceneRand()) / 32767.0f;
}

// make_unique value-initialises the state, so every field starts at zero; scene is only a shorter
// name for it.
class Camera : public ::testing::Test {
protected:
    std::unique_ptr<SceneState> owner = std::make_unique<SceneState>();
    SceneState& scene = *owner;

    // A shot whose timer has run out, looking at the follow point from afar.
    void ExpireShot(int kind, const Vec3& follow)
    {
        scene.frameFov = scene.shotFov;
        scene.shotKind = kind;
        scene.shotDuration = 5.0f;
        // A timer equal to the duration counts as run out, so the next DirectCamera call cuts.
        scene.shotTimer = 5.0f;
        scene.followPoint = follow;
        // Being 200 away and level keeps the proximity and steepness rules from deciding the cut.
        scene.cameraEye = follow + Vec3(0, 0, 200);
    }
};

TEST_F(Camera, FirstDrawSetsTheFirstTelephotoShotThenTheHue)
{
    // The draws are taken in the order InitFirstDraw must consume them: duration 13 to 17, height
    // −40 to 100, angle 0 to 180 degrees, then hue.
    SeedSceneRandom(21);
    const float duration = 13.0f + 4.0f * Draw();
    const float height = 30.0f + 70.0f * (2.0f * Draw() - 1.0f);
    const float angle = 180.0f * Draw() * kDegree;
    const double hue = 0.1 + 359.8 * (SceneRand() / 32767.0);

    SeedSceneRandom(21);
    InitFirstDraw(scene);
    EXPECT_EQ(scene.frameFov, 0.15707964f);
    EXPECT_EQ(scene.shotDuration, duration);
    EXPECT_EQ(scene.cameraEye.y, height);
    EXPECT_FLOAT_EQ(scene.cameraEye.x, 120.0f * std::cos(angle));
    EXPECT_FLOAT_EQ(scene.cameraEye.z, 120.0f * std::sin(angle));
    // Because the angle stays within 0 to 180 degrees, its sine is never negative.
    EXPECT_GE(scene.cameraEye.z, 0.0f);
    EXPECT_EQ(scene.creatureHue, hue);
    EXPECT_EQ(scene.creatureSaturation, 0.8);

    // The second call must keep the drawn values, even though the generator has moved on since the
    // first call.
    const SceneState before = scene;
    InitFirstDraw(scene);  // only once
    EXPECT_EQ(scene.shotDuration, before.shotDuration);
    EXPECT_EQ(scene.cameraEye, before.cameraEye);
    EXPECT_EQ(scene.creatureHue, before.creatureHue);
}

TEST_F(Camera, CutShowsFromTheNextFrame)
{
    ExpireShot(0, {10, 0, 40});
    scene.shotFov = 0.1f;
    const Vec3 oldEye = scene.cameraEye;
    // The returned eye is the old one, so the cut only shows on the next frame. This frame's field
    // of view is the expiring shot's 0.1.
    const Vec3 shown = DirectCamera(scene);
    EXPECT_EQ(shown, oldEye);
    EXPECT_EQ(scene.frameFov, 0.1f);
    EXPECT_EQ(scene.shotKind, 1);
    EXPECT_NE(scene.cameraEye, oldEye);

    // On the next call the new eye is returned, and frameFov catches up with the field of view the
    // cut drew.
    const Vec3 cutEye = scene.cameraEye;
    const float cutFov = scene.shotFov;
    EXPECT_EQ(DirectCamera(scene), cutEye);
    EXPECT_EQ(scene.frameFov, cutFov);
}

TEST_F(Camera, InteractionPostponesTimedCutsButNotProximityCuts)
{
    struct Case {
        const char* what;
        Vec3 eyeOffset;
        int cuts;
    };
    // With the follow point at the origin, 10 across against 100 up cuts and 31 against 100 does
    // not, so the steepness limit lies between those two ratios.
    const Case cases[] = {
        {"far and level: pinned", {0, 0, 200}, 0},
        {"closer than 35", {0, 0, 30}, 1},
        {"looking down too steeply", {10, 100, 0}, 1},
        {"steep but just inside the ratio", {31, 100, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpireShot(0, {0, 0, 0});
        // The timer is far past the 5 s duration, so any case that does not cut shows that
        // interaction held the shot.
        scene.shotTimer = 100.0f;
        scene.cameraEye = c.eyeOffset;
        scene.userInteracting = 1;
        DirectCamera(scene);
        EXPECT_EQ(scene.shotKind, c.cuts);
        if (!c.cuts) {
            // A held shot has its timer set back to 5 s before the end, which is 0 here.
            EXPECT_EQ(scene.shotTimer, scene.shotDuration - 5.0f);
        }
    }
}

TEST_F(Camera, WideCutPlacesTheEyeOnOneOfTheRoomsLines)
{
    struct Case {
        Vec3 follow;
        Vec3 eye;
    };
    // Each eye keeps the follow point's height. Only the side of the room it is placed on changes.
    const Case cases[] = {
        {{0, 7, 0}, {50, 7, 0}},       // rules c and d both apply: d wins
        {{0, 7, 10}, {0, 7, -100}},    // rule a
        {{0, 7, -10}, {0, 7, 100}},    // rule b
        {{100, -3, 0}, {-50, -3, 0}},  // rule c
        {{-100, 3, 20}, {50, 3, 20}},  // rule d
        {{40, 3, 20}, {-50, 3, 20}},   // on the line z = x/2: c
    };
    for (const Case& c : cases) {
        ExpireShot(0, c.follow);
        DirectCamera(scene);
        EXPECT_EQ(scene.shotKind, 1);
        EXPECT_EQ(scene.cameraEye, c.eye);
        // A wide cut restarts the timer and draws a 4 to 6 s duration and a 25 to 45 degree field
        // of view. The 1e-6 covers float rounding at the top.
        EXPECT_EQ(scene.shotTimer, 0.0f);
        EXPECT_GE(scene.shotDuration, 4.0f);
        EXPECT_LE(scene.shotDuration, 6.0f);
        EXPECT_GE(scene.shotFov, 25.0f * kDegree);
        EXPECT_LE(scene.shotFov, 45.0f * kDegree + 1e-6f);
    }
}

TEST_F(Camera, TelephotoCutStandsOnTheFartherPolesSide)
{
    ExpireShot(1, {0, 30, 40});  // a tie: the pole (-50, 0, 0) counts as farther
    DirectCamera(scene);
    EXPECT_EQ(scene.shotKind, 0);
    // This is the unit horizontal direction from the pole (−50, 0, 0) to the follow point. The eye
    // stands 100 back along it, toward that pole, at the follow point's height.
    const Vec3 dir = Vec3(50, 0, 40) * (1.0f / std::sqrt(50.0f * 50.0f + 40.0f * 40.0f));
    EXPECT_FLOAT_EQ(scene.cameraEye.x, -100.0f * dir.x);
    EXPECT_FLOAT_EQ(scene.cameraEye.z, 40.0f - 100.0f * dir.z);
    EXPECT_EQ(scene.cameraEye.y, 30.0f);
    EXPECT_GE(scene.shotDuration, 8.0f);
    EXPECT_LE(scene.shotDuration, 12.0f);

    ExpireShot(1, {80, 30, 0});
    DirectCamera(scene);
    EXPECT_FLOAT_EQ(scene.cameraEye.x, 80.0f - 100.0f);  // pole (-50, 0, 0) is farther
}

TEST_F(Camera, OverheadVariantOnlyBelowHeightTwenty)
{
    // Find seeds whose third draw picks the variant (remainder below 4) or not.
    auto thirdDrawPicks = [](uint32_t seed) {
        SeedSceneRandom(seed);
        SceneRand();
        SceneRand();
        return SceneRand() % 10 < 4;
    };
    // The search counts up from seed 1 and stops at the first seed of each kind.
    uint32_t picking = 1, notPicking = 1;
    while (!thirdDrawPicks(picking))
        ++picking;
    while (thirdDrawPicks(notPicking))
        ++notPicking;

    struct Case {
        uint32_t seed;
        float height;
        bool overhead;
    };
    // The same picking seed gives the overhead view at height 19.9 but not at 20. A very low
    // height with a non-picking seed shows that height alone never picks it.
    for (const Case& c : {Case{picking, 19.9f, true}, Case{picking, 20.0f, false}, Case{notPicking, -50.0f, false}}) {
        SeedSceneRandom(c.seed);
        ExpireShot(1, {-30, c.height, 60});
        DirectCamera(scene);
        if (c.overhead) {
            EXPECT_EQ(scene.cameraEye, Vec3(40, 125, 40));
            EXPECT_EQ(scene.shotFov, 0.13962634f);
        } else {
            EXPECT_EQ(scene.cameraEye.y, c.height);
            EXPECT_GE(scene.shotFov, 7.0f * kDegree);
        }
    }
}

TEST_F(Camera, FollowPointTrailsTheCreatureAndSlowMotionHasNoAlongTerm)
{
    scene.worldPosition = scene.prevWorldPosition = {30, -10, 5};
    for (int i = 0; i < 600; ++i)
        UpdateFollowPoint(scene);
    EXPECT_NEAR(Length(scene.followPoint - scene.worldPosition), 0.0f, 0.5f);

    // A one-step trial from a fixed velocity; only followSpeed differs between calls.
    auto after = [&](float speed) {
        auto s = std::make_unique<SceneState>();
        s->worldPosition = s->prevWorldPosition = {1, 0, 0};
        s->followVelocity = {0.001f, 0, 0};
        s->followSpeed = speed;
        UpdateFollowPoint(*s);
        return s->followPoint;
    };
    // A speed of 0.001 adds nothing along the velocity, but 0.0011 does, so the cutoff lies
    // between them.
    EXPECT_EQ(after(0.001f), after(0.0f));
    EXPECT_NE(after(0.0011f), after(0.0f));
}

TEST_F(Camera, MatricesLookAtTheFollowPointWithTheFramesFieldOfView)
{
    scene.followPoint = {10, 20, 30};
    scene.frameFov = 0.5f;
    const Vec3 eye(10, 20, -70);
    const CameraMatrices m = BuildCameraMatrices(scene, eye, 1280, 1024);
    // The follow point lands straight ahead, 100 away.
    const Vec3& p = scene.followPoint;
    EXPECT_NEAR(p.x * m.view._11 + p.y * m.view._21 + p.z * m.view._31 + m.view._41, 0.0f, 1e-4f);
    EXPECT_NEAR(p.x * m.view._13 + p.y * m.view._23 + p.z * m.view._33 + m.view._43, 100.0f, 1e-4f);
    // The y scale is 1/tan(fov/2). The x scale divides that by the 1280/1024 = 1.25 aspect ratio.
    // _43 is the value a left-handed perspective with near plane 20 and far plane 620 puts there.
    EXPECT_NEAR(m.projection._22, 1.0f / std::tan(0.25f), 1e-5f);
    EXPECT_NEAR(m.projection._11, m.projection._22 / 1.25f, 1e-5f);
    EXPECT_NEAR(m.projection._43, -20.0f * 620.0f / 600.0f, 1e-3f);
    // viewRotation copies the view's first three rows and zeroes the translation row.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(m.viewRotation.m[i / 4][i % 4], m.view.m[i / 4][i % 4]);
    EXPECT_EQ(m.viewRotation._41, 0.0f);
    EXPECT_EQ(m.viewRotation._42, 0.0f);
    EXPECT_EQ(m.viewRotation._43, 0.0f);
    EXPECT_EQ(m.viewRotation._44, 1.0f);
}

}  // namespace
