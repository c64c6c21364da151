/*
 * Tests HsvToRgb against a table of hues and saturations, and the per-frame colour cycle that
 * UpdateCreatureColour drives. In that cycle a coloured phase at saturation 0.8 eases down to
 * white, waits, jumps the hue, then eases back to colour. FramesUntil steps the cycle one frame at
 * a time and returns the first frame on which its predicate holds, or −1 once the limit passes.
 * The hue jump and the next phase length come from SceneRand, so the test replays its draws after
 * reseeding.
 */
#include "render/creature_colour.h"

#include <gtest/gtest.h>

#include <memory>

#include "scene/scene_random.h"
#include "scene/scene_state.h"

namespace {

TEST(CreatureColour, HsvConversionTable)
{
    struct Case {
        double h, s;
        float r, g, b;
    };
    // The value is always 1, so saturation 0 gives white whatever the hue, and saturation 0.8 puts
    // the lowest channel at 1 − 0.8 = 0.2.
    const Case cases[] = {
        {0, 0, 1, 1, 1},           {200, 0, 1, 1, 1},         {0, 0.8, 1, 0.2f, 0.2f},
        {120, 0.8, 0.2f, 1, 0.2f}, {240, 0.8, 0.2f, 0.2f, 1}, {360, 0.8, 1, 0.2f, 0.2f},
        {60, 0.8, 1, 1, 0.2f},     {300, 0.8, 1, 0.2f, 1},    {30, 1, 1, 0.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        // The 9s are stale channels that the conversion must overwrite.
        HsvColour colour{9, 9, 9, c.h, c.s, 1.0};
        HsvToRgb(colour);
        EXPECT_NEAR(colour.r, c.r, 1e-6f);
        EXPECT_NEAR(colour.g, c.g, 1e-6f);
        EXPECT_NEAR(colour.b, c.b, 1e-6f);
    }
    // At 359 degrees blue is still falling toward 0.2 and stands about 0.8/60 above it, so the
    // result is not yet pure red.
    HsvColour almostRound{0, 0, 0, 359, 0.8, 1};
    HsvToRgb(almostRound);
    EXPECT_EQ(almostRound.r, 1.0f);
    EXPECT_NEAR(almostRound.g, 0.2f, 1e-6f);
    EXPECT_GT(almostRound.b, 0.2f);
}

class ColourCycle : public ::testing::Test {
protected:
    std::unique_ptr<SceneState> owner = std::make_unique<SceneState>();
    SceneState& scene = *owner;

    int FramesUntil(bool (*done)(const SceneState&), int limit)
    {
        for (int frame = 1; frame <= limit; ++frame) {
            UpdateCreatureColour(scene);
            if (done(scene))
                return frame;
        }
        return -1;
    }
};

TEST_F(ColourCycle, ColouredAndWhitePhasesAlternateWithAHueJump)
{
    SeedSceneRandom(8);
    InitColourOnFirstDraw(scene);
    const double firstHue = scene.creatureHue;

    // 20 s coloured, then 27 frames of easing down, landing exactly on white.
    const int fading = FramesUntil([](const SceneState& s) { return s.creatureSaturation < 0.8; }, 2000);
    // The tolerance of 1 allows the phase timer to land one frame either side.
    EXPECT_NEAR(fading, 1201, 1);
    // The easing has to reach exactly 0, not just approach it, so that white is exact.
    const int white = FramesUntil([](const SceneState& s) { return s.creatureSaturation == 0.0; }, 100);
    EXPECT_EQ(white, 26);
    EXPECT_EQ(scene.creatureColour.r, 1.0f);
    EXPECT_EQ(scene.creatureColour.b, 1.0f);
    EXPECT_EQ(scene.creatureHue, firstHue);

    // 3 s later the hue jumps by 50 + 100 r, reduced below 360.
    const uint32_t seed = 77;
    SeedSceneRandom(seed);
    const double r = SceneRand() / 32767.0;
    const double phase = SceneRand() / 32767.0;
    SeedSceneRandom(seed);
    // Starting at 330 makes the jump of 380 to 480 pass 360, so it must wrap once, to 20 to 120.
    scene.creatureHue = 330.0;
    const int back = FramesUntil([](const SceneState& s) { return s.saturationTarget > 0.5; }, 400);
    EXPECT_NEAR(back, 180 - 26, 1);  // the white phase began when the fading did
    double expected = 330.0 + 50.0 + 100.0 * r;
    expected -= 360.0;
    EXPECT_EQ(scene.creatureHue, expected);
    EXPECT_FLOAT_EQ(scene.huePhaseLength, static_cast<float>(10.0 + 20.0 * phase));
    // The ease back to colour takes the same 26 frames, and the colour already carries the new
    // hue.
    const int coloured = FramesUntil([](const SceneState& s) { return s.creatureSaturation == 0.8; }, 100);
    EXPECT_EQ(coloured, 26);
    EXPECT_EQ(scene.creatureColour.h, expected);
}

}  // namespace
