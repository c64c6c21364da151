// The creature's rest pose: skeleton, centreline and its frames, body
// surface, mass and drag models and the camera's follow state, with the
// mass centre at the origin. Deterministic; draws no random numbers.
#pragma once

#include "scene/scene_state.h"

// Writes the rest pose into state; every member it does not set keeps its
// value. Run once at setup, after the generator is seeded.
void BuildRestPose(SceneState& state);
