#include "scene/scene_random.h"

namespace {
// srand() has never been called: the runtime starts from seed 1.
uint32_t randomState = 1;
}  // namespace

void SeedSceneRandom(uint32_t seed)
{
    randomState = seed;
}

int SceneRand()
{
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 0x7FFFu);
}
