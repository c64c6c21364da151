#include "scene/scene_state.h"

#include <type_traits>

// Built at compile time so that no start-up code runs before it is ready.
constinit SceneState sceneState;

static_assert(std::is_trivially_copyable_v<SceneState> && std::is_standard_layout_v<SceneState>,
              "SceneState holds plain values only");
