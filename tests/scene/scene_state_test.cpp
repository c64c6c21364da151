#include "scene/scene_state.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The members whose start value is not zero, with the values the system
// defines for them.
void SetDefinedStartValues(SceneState& e)
{
    e.roomSize = 500.0f;
    e.unitMass = 1.0f;
    e.stepSeconds = 0.016666668f;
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
}

// No test in this program writes to sceneState, so it still holds what the
// process started with: the defined values, and zero in every other member.
TEST(SceneState, StartsWithTheDefinedValuesAndZeroElsewhere)
{
    auto expected = std::make_unique<SceneState>();
    std::memset(static_cast<void*>(expected.get()), 0, sizeof(SceneState));
    SetDefinedStartValues(*expected);
    // Compared as bytes: both start from zero-filled storage, so padding matches too.
    const auto* want = reinterpret_cast<const unsigned char*>(expected.get());
    const auto* have = reinterpret_cast<const unsigned char*>(&sceneState);
    const auto differ = std::mismatch(want, want + sizeof(SceneState), have);
    EXPECT_EQ(differ.first, want + sizeof(SceneState))
        << "first difference at byte offset " << (differ.first - want) << " of SceneState";
}

}  // namespace
