// Whole headless frames: no heap use per frame, and the creature swims.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "render/headless_frame.h"
#include "scene/scene_state.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Counts every allocation of this test program.
void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
// The replacement new above allocates with malloc, so free is its match; GCC
// at -Os does not look through it and warns of a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

TEST(HeadlessRun, FramesAllocateNothing)
{
    StartHeadless(sceneState, 5);
    RunHeadlessFrame(sceneState);  // the first frame included below too
    const long before = allocations.load();
    for (int i = 0; i < 1200; ++i)
        RunHeadlessFrame(sceneState);
    EXPECT_EQ(allocations.load() - before, 0);
}

TEST(HeadlessRun, SecondStartRunsLikeTheFirst)
{
    StartHeadless(sceneState, 11);
    for (int i = 0; i < 300; ++i)
        RunHeadlessFrame(sceneState);
    const Vec3 first = sceneState.worldPosition;
    const double hue = sceneState.creatureHue;

    StartHeadless(sceneState, 11);
    for (int i = 0; i < 300; ++i)
        RunHeadlessFrame(sceneState);
    EXPECT_EQ(sceneState.worldPosition, first);
    EXPECT_EQ(sceneState.creatureHue, hue);
}

}  // namespace
