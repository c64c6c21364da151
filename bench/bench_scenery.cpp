// The default room's pictures as the build paints them: the shared fields
// (waves, caustics, noise) and each kind of surface at its picture's size.
#include <benchmark/benchmark.h>

#include "room_scenery.h"

namespace {

void BM_RoomSceneryFields(benchmark::State& state)
{
    for (auto _ : state) {
        RoomScenery scenery;
        benchmark::DoNotOptimize(scenery);
    }
}
BENCHMARK(BM_RoomSceneryFields)->Unit(benchmark::kMillisecond);

// One whole picture: walls 2048 x 1024 (the north one), floor and ceiling the same.
void BM_PaintPicture(benchmark::State& state)
{
    const RoomScenery scenery;
    const auto surface = static_cast<RoomSurface>(state.range(0));
    constexpr int kWidth = 2048, kHeight = 1024;
    for (auto _ : state) {
        float sum = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                sum += scenery.Colour(surface, (x + 0.5f) / kWidth, (y + 0.5f) / kHeight).g;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_PaintPicture)
    ->Arg(static_cast<int>(RoomSurface::North))
    ->Arg(static_cast<int>(RoomSurface::Floor))
    ->Arg(static_cast<int>(RoomSurface::Ceiling))
    ->Unit(benchmark::kMillisecond);

}  // namespace
