/*
 * Runs one fixed-length step by calling the stage functions in a set order, with one StepLocals
 * carrying values between stages for that step only, and supplies the scene's unit random draw.
 */
#include "sim/step_frame.h"

#include "scene/scene_random.h"
#include "sim/stages.h"

float UnitRandom()
{
    // Divides by 32767, so a raw draw of 32767 gives exactly 1.
    return static_cast<float>(SceneRand()) / 32767.0f;
}

HRESULT StepFrame(SceneState& scene)
{
    StepLocals locals;

    scene.stepSeconds = kStepSeconds;
    scene.simClock += scene.stepSeconds;

    MoveWanderTarget(scene);
    ReadPointerActivity(scene, locals);
    RunBehaviour(scene);
    StepBendOscillator(scene);
    ReoriginLocalFrame(scene, locals);
    MoveSpineJoints(scene, locals);
    BuildCentrelineArcs(scene, locals);
    MoveRigidBody(scene);
    TwistTailAndSkin(scene, locals);
    MoveSideFins(scene, locals);
    BuildSideFinWebs(scene, locals);
    ApplyWaterForces(scene, locals);
    BuildMedianFins(scene);

    // The flag is cleared only after every stage has run, so all stages see it set during the
    // first call.
    scene.firstStep = 0;
    return 0;
}
