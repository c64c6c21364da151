// Stages 5 and 7: the damped bend oscillator and the seven spine joints it
// swings, with spring-loaded tail joints following a share of the swing.
#include <algorithm>
#include <cmath>

#include "sim/stages.h"

namespace {

// Signed angle about the vertical from the goal direction to the present one,
// beyond +-90 degrees when the joint is folded back past its goal.
float AngleFromGoal(const Vec3& goal, const Vec3& now)
{
    // For horizontal unit vectors, cross.y is the sine of the turn from goal to now about +y. A
    // negative dot puts it beyond 90 degrees; for example, 0.5 rad becomes pi - 0.5.
    const Vec3 c = Cross(goal, now);
    float theta = std::asin(std::clamp(c.y, -1.0f, 1.0f));
    if (Dot(goal, now) < 0.0f)
        theta = theta > 0.0f ? kPi - theta : -kPi - theta;
    return theta;
}

}  // namespace

void StepBendOscillator(SceneState& scene)
{
    // Four substeps of a quarter step each; velocity is updated first, and the new velocity moves
    // the angle.
    const float h = scene.stepSeconds / 4.0f;
    for (int sub = 0; sub < 4; ++sub) {
        // Stiffness is set here on every substep, so MoveSpineJoints later reads 2.2.
        scene.bendStiffness = 2.2f;
        const float k = scene.bendStiffness;
        const float x = scene.bendAngle;
        const float v = scene.bendRate;
        const float c = scene.strokeCommand;
        // For a steady command c and a small angle, the angle settles where 20k^3 x = 30k^2 c, at
        // x = 1.5c/k, about 0.68c for k = 2.2. The drive weakens by 1 / (1 + 0.03x^2) at larger
        // bends.
        const float force =
            -20.0f * k * k * k * x + 30.0f * k * k * c / (1.0f + 0.03f * x * x) - 5.0f * k * k * std::sqrt(k) * v;
        const float a = force / (10.0f * scene.unitMass);
        scene.bendRate = v + a * h;
        scene.bendAngle = x + scene.bendRate * h;
    }
}

void MoveSpineJoints(SceneState& scene, StepLocals& locals)
{
    const float dt = scene.stepSeconds;
    const float k = scene.bendStiffness;
    Vec3* joint = scene.joints;
    const float* spacing = scene.jointSpacing;

    joint[1] += scene.jointVelocities[1] * dt;
    joint[2] += scene.jointVelocities[2] * dt;
    // Joint 2 is put back at its spacing from joint 1 after both have moved.
    joint[2] = joint[1] + spacing[2] * Unit(joint[2] - joint[1]);

    const Vec3 m = Unit(joint[1] - joint[2]);
    // m points forward from joint 2 to joint 1, and s is horizontal and perpendicular to it; m =
    // (0, 0, 1) gives s = (1, 0, 0).
    const Vec3 s(m.z, 0.0f, -m.x);

    const float headAngle = 0.12217305f * scene.bendAngle;
    // The head joint is turned toward s by half the head angle.
    joint[0] = joint[1] + spacing[1] * (std::cos(headAngle / 2.0f) * m + std::sin(headAngle / 2.0f) * s);

    // The tail swing is a damped spring that follows the head angle.
    const float swingForce =
        20.0f * k * k * k * (headAngle - scene.tailSwing) - 5.0f * k * std::sqrt(k) * scene.tailSwingRate;
    scene.tailSwingRate += swingForce * dt;
    scene.tailSwing += scene.tailSwingRate * dt;

    // At swing 0, joint 3 trails straight back from joint 2; it moves toward s as the swing grows.
    joint[3] = joint[2] + spacing[3] * (std::sin(scene.tailSwing) * s - std::cos(scene.tailSwing) * m);
    locals.midSnout = joint[1] + (scene.arcLengths[0] / 2.0f) * Unit(joint[2] - joint[1]);

    const float swingShare[3] = {0.8f, 0.5f, 0.0f};
    const float h = dt / 4.0f;
    // Joints 4 to 6 are placed in order, each aimed relative to the segment just placed before it,
    // taking 0.8, 0.5 and none of the swing.
    for (int r = 4; r <= 6; ++r) {
        const Vec3 u = Unit(joint[r - 1] - joint[r - 2]);
        const Vec3 e(-u.z, 0.0f, u.x);
        const float b = swingShare[r - 4] * scene.tailSwing;
        const Vec3 goal = joint[r - 1] + spacing[r] * (std::cos(b) * u + std::sin(b) * e);

        const Vec3 now = Unit(joint[r] - joint[r - 1]);
        const float theta = AngleFromGoal(Unit(goal - joint[r - 1]), now);
        // A sideways push perpendicular to the present direction, sized by twice the angle from
        // the goal.
        const Vec3 w = 2.0f * theta * Vec3(-now.z, 0.0f, now.x);

        Vec3& velocity = scene.jointVelocities[r];
        Vec3 force;
        // The springs get softer, with relatively more damping, toward the tail end.
        if (r == 4)
            force = 70.0f * k * k * k * w - 10.0f * k * velocity;
        else if (r == 5)
            force = 50.0f * k * k * w - 20.0f * k * velocity;
        else
            force = 100.0f * w - 40.0f * velocity;

        // The force is held fixed across the four substeps; afterwards the joint is put back at
        // its spacing from the joint before it.
        for (int sub = 0; sub < 4; ++sub) {
            velocity += (force * (1.0f / scene.unitMass)) * h;
            joint[r] += velocity * h;
        }
        joint[r] = joint[r - 1] + spacing[r] * Unit(joint[r] - joint[r - 1]);
    }
}
