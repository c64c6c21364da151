#include "render/headless_frame.h"

#include "render/camera.h"
#include "render/creature_colour.h"
#include "scene/rest_pose.h"
#include "scene/scene_random.h"
#include "scene/scene_state.h"
#include "sim/pointer_input.h"
#include "sim/step_frame.h"

void StartHeadless(SceneState& scene, uint32_t seed)
{
    // Every member back to its process-start value, so a second start in the
    // same process begins exactly like the first.
    static const SceneState processStart{};
    scene = processStart;
    SeedSceneRandom(seed);
    BuildRestPose(scene);
    CentrePointer(scene);
}

void RunHeadlessFrame(SceneState& scene)
{
    StepFrame(scene);
    scene.drawFadeClock += 1.0f / 60.0f;
    UpdateFollowPoint(scene);
    InitFirstDraw(scene);
    DirectCamera(scene);
    UpdateCreatureColour(scene);
}
