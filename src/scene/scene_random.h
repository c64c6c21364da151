// The scene's one random number generator. The motion was tuned against a
// C runtime rand() of 0..32767 with a linear congruential step, so the scene
// carries that generator itself instead of relying on the host's rand().
#pragma once

#include <cstdint>

// Restarts the sequence, like srand(seed). Run mode passes the time in
// seconds; tools and tests pass a fixed seed to get a repeatable run.
void SeedSceneRandom(uint32_t seed);

// Next value in 0..32767.
int SceneRand();

// The next value as a fraction in [0, 1], worked out in double: the camera's
// and the colour's draws are rounded once, when they are stored.
inline double SceneUnitRandom()
{
    return SceneRand() / 32767.0;
}
