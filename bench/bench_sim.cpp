// The creature's step alone, and a whole headless frame as quib-trace runs it.
#include <benchmark/benchmark.h>

#include "render/headless_frame.h"
#include "scene/scene_state.h"
#include "sim/step_frame.h"

namespace {

// A creature that is already swimming, so the step sees a typical state.
void StartSwimming()
{
    StartHeadless(sceneState, 1);
    for (int i = 0; i < 600; ++i)
        RunHeadlessFrame(sceneState);
}

void BM_StepFrame(benchmark::State& state)
{
    StartSwimming();
    for (auto _ : state) {
        StepFrame(sceneState);
        benchmark::DoNotOptimize(sceneState.worldPosition);
    }
}
BENCHMARK(BM_StepFrame)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_HeadlessFrame(benchmark::State& state)
{
    StartSwimming();
    for (auto _ : state) {
        RunHeadlessFrame(sceneState);
        benchmark::DoNotOptimize(sceneState.cameraEye);
    }
}
BENCHMARK(BM_HeadlessFrame)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
