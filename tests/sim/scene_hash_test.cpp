// Every value of the scene after a fixed run, as one hash: a change anywhere in
// the step, the camera or the colour that moves any number by one bit shows
// here, where the trace tool's pins see seven numbers to a tolerance.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "render/headless_frame.h"
#include "scene/scene_state.h"

namespace {

uint64_t Fnv1a(uint64_t hash, const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    return hash;
}

// The record's bytes, less the padding inside the colour and after the last
// member: nothing writes those, and a copy may leave anything there.
uint64_t HashScene(const SceneState& s)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    hash = Fnv1a(hash, &s, offsetof(SceneState, creatureColour));
    const HsvColour& c = s.creatureColour;
    for (float channel : {c.r, c.g, c.b})
        hash = Fnv1a(hash, &channel, sizeof channel);
    for (double component : {c.h, c.s, c.v})
        hash = Fnv1a(hash, &component, sizeof component);
    return Fnv1a(hash, &s.showStats, sizeof s.showStats);
}

// Floating-point results are exact only for one compiler, target and maths
// library: the pin holds for the build it was taken with. Everywhere else the
// tolerances of TraceTool.SeedOneSwimsWhereItAlwaysHas check the motion.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12 && defined(__x86_64__)
constexpr bool kPinnedBuild = true;
#else
constexpr bool kPinnedBuild = false;
#endif
constexpr uint64_t kSeedOneAfter600Frames = 0xb04bc0deb7e02998ull;

TEST(SceneHash, SeedOneReachesThePinnedStateAfter600Frames)
{
    auto scene = std::make_unique<SceneState>();
    StartHeadless(*scene, 1);
    for (int frame = 0; frame < 600; ++frame)
        RunHeadlessFrame(*scene);
    const uint64_t hash = HashScene(*scene);
    if (!kPinnedBuild)
        GTEST_SKIP() << "pinned for GCC 12 on x86-64 only; this build gives 0x" << std::hex << hash;
    EXPECT_EQ(hash, kSeedOneAfter600Frames)
        << "The scene after 600 frames of seed 1 is not what it was. If the simulation, the camera or the colour was "
           "meant to change, check that TraceTool.SeedOneSwimsWhereItAlwaysHas still passes (or update it on "
           "purpose) and pin the new value, 0x"
        << std::hex << hash << ". If only the compiler, its flags or the maths library changed, pin the new value "
        << "for that build.";
}

}  // namespace
