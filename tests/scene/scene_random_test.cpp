/*
 * Checks the scene's random source. Fixed seeds give fixed opening sequences. Reseeding with the
 * same value replays the stream, and the next seed changes it. Every draw stays in 0..32767, and
 * both ends of that range are reached.
 */
#include "scene/scene_random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Calls SceneRand count times in a row, so the result depends on whatever seed the generator holds
// at the call.
std::vector<int> Draw(int count)
{
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(SceneRand());
    return values;
}

// The sequences of the C runtime the motion was tuned against.
TEST(SceneRandom, MatchesTheRuntimeSequenceForASeed)
{
    struct Case {
        uint32_t seed;
        std::vector<int> first;
    };
    const Case cases[] = {
        {1, {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464}},
        {0, {38, 7719, 21238, 2437, 8855, 11797, 8365, 32285, 10450, 30612}},
    };
    for (const Case& c : cases) {
        SeedSceneRandom(c.seed);
        EXPECT_EQ(Draw(10), c.first) << "seed " << c.seed;
    }
}

TEST(SceneRandom, ReseedingRepeatsTheSequence)
{
    const uint32_t seconds = 1797408000u;  // a time in seconds, as run mode seeds
    SeedSceneRandom(seconds);
    std::vector<int> first = Draw(1000);
    SeedSceneRandom(seconds);
    EXPECT_EQ(Draw(1000), first);
    SeedSceneRandom(seconds + 1);
    EXPECT_NE(Draw(1000), first);
}

TEST(SceneRandom, StaysWithinFifteenBitsAndCoversThem)
{
    SeedSceneRandom(0xFFFFFFFFu);
    int low = 32767, high = 0;
    for (int v : Draw(100000)) {
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // A margin of 16 at each end would fail if the draws covered fewer than fifteen bits.
    EXPECT_LT(low, 16);
    EXPECT_GT(high, 32767 - 16);
}

}  // namespace
