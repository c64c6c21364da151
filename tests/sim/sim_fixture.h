// A fresh scene in the rest pose for each test, on the heap (the state is
// large), plus a pointer that tests script.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scene/rest_pose.h"
#include "scene/scene_random.h"
#include "scene/scene_state.h"
#include "sim/pointer_input.h"
#include "sim/stages.h"

// A pointer whose position and back-buffer size the tests set directly. Each MoveCursor call is
// recorded in moves and becomes the new position.
class ScriptedPointer final : public PointerInput {
public:
    int x = 640;
    int y = 512;
    int width = 1280;
    int height = 1024;
    std::vector<std::pair<int, int>> moves;

    void ReadCursor(int* outX, int* outY) override
    {
        *outX = x;
        *outY = y;
    }
    void MoveCursor(int toX, int toY) override
    {
        moves.emplace_back(toX, toY);
        x = toX;
        y = toY;
    }
    void BackBufferSize(int* outWidth, int* outHeight) override
    {
        *outWidth = width;
        *outHeight = height;
    }
};

// Seeds the scene random source with 7 so every test sees the same draws. Then builds the rest
// pose, installs and centres the scripted pointer, and clears the moves the centring made.
class SimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SeedSceneRandom(7);
        BuildRestPose(scene);
        SetPointerInput(&pointer);
        CentrePointer(scene);
        pointer.moves.clear();
    }
    void TearDown() override { SetPointerInput(nullptr); }

    std::unique_ptr<SceneState> sceneOwner = std::make_unique<SceneState>();
    // Binds to the object sceneOwner holds, so sceneOwner must stay declared first to be
    // constructed before this binds.
    SceneState& scene = *sceneOwner;
    ScriptedPointer pointer;
    StepLocals locals;
};

// Checks each component on its own, so a failure names the axis.
inline void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
