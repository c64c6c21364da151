#include "scene/scene_state.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>

namespace {

// Everything lives inside the record itself: a pointer member or a container
// would make the state heap-backed and break plain copies of it.
static_assert(std::is_trivially_copyable_v<SceneState>);
static_assert(std::is_standard_layout_v<SceneState>);
static_assert(std::is_trivially_destructible_v<SceneState>);
static_assert(sizeof(SceneState) > 2 * kSheetVertexCount * sizeof(SheetVertex) +
                                       2 * kSheetIndexCount * sizeof(uint16_t) + 6 * kSheetVertexCount * sizeof(Vec3));
static_assert(std::is_same_v<decltype(sceneState.sheetIndicesRight), uint16_t[5832]>);
static_assert(std::is_same_v<decltype(sceneState.sheetVertsLeft), SheetVertex[1045]>);
static_assert(std::is_same_v<decltype(sceneState.centreline), Vec3[42]>);
static_assert(std::is_same_v<decltype(sceneState.centreTangents), Vec3[41]>);
static_assert(std::is_same_v<decltype(sceneState.dragPointArea), float[25]>);
static_assert(std::is_same_v<decltype(sceneState.joints), Vec3[7]>);
static_assert(std::is_same_v<decltype(sceneState.creatureHue), double>);
static_assert(std::is_same_v<decltype(sceneState.showStats), uint8_t>);
static_assert(offsetof(HsvColour, h) == 16 && sizeof(HsvColour) == 40);

void ExpectVec(const Vec3& v, float x, float y, float z)
{
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}

// No test in this program writes to sceneState, so it still holds what the
// process started with.
TEST(SceneState, StartsWithItsInitialValues)
{
    const SceneState& s = sceneState;
    EXPECT_EQ(s.roomSize, 500.0f);
    EXPECT_EQ(s.unitMass, 1.0f);
    EXPECT_EQ(s.stepSeconds, 0.016666668f);
    EXPECT_EQ(s.firstStep, 1);
    const float spacing[7] = {0, 10, 5, 4, 3, 2, 1};
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(s.jointSpacing[k], spacing[k]) << k;
    ExpectVec(s.wanderTarget, 0, 5, 0);
    ExpectVec(s.bodyForward, 0, 0, 1);
    ExpectVec(s.bodySide, 1, 0, 0);
    ExpectVec(s.bodyUp, 0, 1, 0);
    ExpectVec(s.worldForward, 0, 0, 1);
    ExpectVec(s.worldSide, 1, 0, 0);
    ExpectVec(s.worldUp, 0, 1, 0);
    EXPECT_EQ(s.cruiseEnabled, 1);
    EXPECT_EQ(s.glideLimit, 10.0f);
    EXPECT_EQ(s.leftFinAngle, 0.15707964f);
    EXPECT_EQ(s.rightFinAngle, 0.15707964f);
    EXPECT_EQ(s.shotFov, 0.15707964f);
    EXPECT_EQ(s.huePhaseLength, 20.0f);
    EXPECT_EQ(s.saturationTarget, 0.8);
    EXPECT_EQ(s.creatureValue, 1.0);
}

// Everything without a listed value starts at zero: compare with a record in
// which only the listed values are set on top of all-zero bytes.
TEST(SceneState, EveryOtherMemberStartsAtZero)
{
    auto expected = std::make_unique<SceneState>();
    std::memset(static_cast<void*>(expected.get()), 0, sizeof(SceneState));
    SceneState& e = *expected;
    e.roomSize = 500.0f;
    e.unitMass = 1.0f;
    e.stepSeconds = 1.0f / 60.0f;
    e.firstStep = 1;
    const float spacing[7] = {0, 10, 5, 4, 3, 2, 1};
    std::memcpy(e.jointSpacing, spacing, sizeof spacing);
    e.bodyForward = e.worldForward = {0, 0, 1};
    e.bodySide = e.worldSide = {1, 0, 0};
    e.bodyUp = e.worldUp = {0, 1, 0};
    e.wanderTarget = {0, 5, 0};
    e.cruiseEnabled = 1;
    e.glideLimit = 10.0f;
    e.leftFinAngle = e.rightFinAngle = e.shotFov = 0.15707964f;
    e.huePhaseLength = 20.0f;
    e.saturationTarget = 0.8;
    e.creatureValue = 1.0;
    // Compared as bytes: both start from zero-filled storage, so padding matches too.
    EXPECT_EQ(std::memcmp(&e, &sceneState, sizeof(SceneState)), 0);
}

}  // namespace
