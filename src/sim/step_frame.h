// One fixed 1/60 s step of the creature: the fourteen stages in their order.
#pragma once

#include "platform/win32/win_types.h"

struct SceneState;

// Advances the whole simulation by one step. Always returns 0.
HRESULT StepFrame(SceneState& scene);
