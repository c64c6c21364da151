// A frame without a window: the step, then what the draw hook does before it
// draws (its clock, the camera, the colour). Tools, tests and benchmarks run
// the creature this way.
#pragma once

#include <cstdint>

struct SceneState;

// The state as at process start, the generator seeded with seed, the rest
// pose, the pointer centred.
void StartHeadless(SceneState& scene, uint32_t seed);

void RunHeadlessFrame(SceneState& scene);
