// The stages of one step, in the order StepFrame runs them, and the values
// a stage hands to later stages of the same step.
#pragma once

#include "scene/scene_state.h"

// Step-local results: live for one step only, never kept in SceneState.
struct StepLocals {
    Vec3 reorigin{0.0f, 0.0f, 0.0f};  // the drift folded back at the re-origin
    Vec3 jointsAtStart[kJointCount]{};
    Vec3 midSnout{0.0f, 0.0f, 0.0f};
    float pointerSwerve = 0.0f;
    // Side-fin axes: backward along the body, toward the right, up.
    Vec3 finBackward{0.0f, 0.0f, 0.0f};
    Vec3 finRight{0.0f, 0.0f, 0.0f};
    Vec3 finUp{0.0f, 0.0f, 0.0f};
    // Upper and lower edge of each side-fin web.
    Vec3 leftUpperEdge[11]{};
    Vec3 leftLowerEdge[11]{};
    Vec3 rightUpperEdge[11]{};
    Vec3 rightLowerEdge[11]{};
};

inline constexpr float kStepSeconds = 0.016666668f;
inline constexpr float kPi = 3.14159265f;

// The simulation's normalise: zero stays zero.
inline Vec3 Unit(const Vec3& v)
{
    Vec3 out;
    D3DXVec3Normalize(&out, &v);
    return out;
}

// Uniform draw in [0, 1] from the scene's generator.
float UnitRandom();

// Position of a body-sheet vertex by ring and column.
inline const Vec3& At(const SheetVertex* half, int ring, int column)
{
    return half[ring * kSheetColumns + column].position;
}

void MoveWanderTarget(SceneState& scene);                               // stage 2
void ReadPointerActivity(SceneState& scene, StepLocals& locals);        // stage 3
void RunBehaviour(SceneState& scene);                                   // stage 4
void StepBendOscillator(SceneState& scene);                             // stage 5
void ReoriginLocalFrame(SceneState& scene, StepLocals& locals);         // stage 6
void MoveSpineJoints(SceneState& scene, StepLocals& locals);            // stage 7
void BuildCentrelineArcs(SceneState& scene, const StepLocals& locals);  // stage 8
void MoveRigidBody(SceneState& scene);                                  // stage 9
void TwistTailAndSkin(SceneState& scene, const StepLocals& locals);     // stage 10
void MoveSideFins(SceneState& scene, StepLocals& locals);               // stage 11, first half
void BuildSideFinWebs(SceneState& scene, StepLocals& locals);           // stage 11, second half
void ApplyWaterForces(SceneState& scene, const StepLocals& locals);     // stage 12
void BuildMedianFins(SceneState& scene);                                // stage 13
