// Stage 2: the wander target drifts on random legs inside an ellipsoid and is
// pulled home when the creature strays out.
#include "scene/scene_random.h"
#include "sim/stages.h"

namespace {

// Below 1 inside, 1 on the surface. The semi-axes are half the room minus 25 in x and a quarter
// minus 25 in y and z; for roomSize 200 they are 75, 25 and 25.
float EllipsoidMeasure(const SceneState& scene, const Vec3& p)
{
    const float ax = scene.roomSize / 2.0f - 25.0f;
    const float ay = scene.roomSize / 4.0f - 25.0f;
    const float az = ay;
    return p.x * p.x / (ax * ax) + p.y * p.y / (ay * ay) + p.z * p.z / (az * az);
}

float CentredDraw()
{
    return static_cast<float>(SceneRand()) / 32767.0f - 0.5f;
}

// Three draws in x, y, z order; C++ leaves the order of arguments open.
Vec3 DrawVector(float scaleX, float scaleY, float scaleZ)
{
    const float x = CentredDraw() * scaleX;
    const float y = CentredDraw() * scaleY;
    const float z = CentredDraw() * scaleZ;
    return {x, y, z};
}

}  // namespace

void MoveWanderTarget(SceneState& scene)
{
    const float dt = scene.stepSeconds;
    const float ax = scene.roomSize / 2.0f - 25.0f;
    const float ay = scene.roomSize / 4.0f - 25.0f;
    const float az = ay;

    scene.wanderClock += dt;
    const Vec3 position = scene.worldPosition;
    const float e = EllipsoidMeasure(scene, position);

    // Being outside starts the return at once, and the zeroed period forces a new leg later in
    // this same step.
    if (!scene.returningHome && e > 1.0f) {
        scene.wanderPeriod = 0.0f;
        scene.returningHome = 1;
        scene.returnPending = 0;
    }

    // The x component is weighted by a quarter before normalising. Near the centre the direction
    // is zero, so outwardSpeed is 0 and no delayed return can start.
    const Vec3 q(0.25f * position.x, position.y, position.z);
    const float qLength = Length(q);
    const Vec3 outward = qLength > 0.01f ? Vec3(q.x / qLength, q.y / qLength, q.z / qLength) : Vec3(0.0f, 0.0f, 0.0f);
    const float outwardSpeed = Dot(scene.worldVelocity, outward);

    // Heading outward faster than 7 while past 0.75 schedules a return 2 seconds later, unless one
    // is already under way or pending.
    if (!scene.returningHome && !scene.returnPending && e > 0.75f && outwardSpeed > 7.0f) {
        scene.returnPendingClock = 0.0f;
        scene.returnPendingDelay = 2.0f;
        scene.returnPending = 1;
    }
    if (scene.returnPending) {
        scene.returnPendingClock += dt;
        if (scene.returnPendingClock > scene.returnPendingDelay) {
            scene.returnPending = 0;
            scene.returningHome = 1;
        }
    }

    // A new leg starts every 30 seconds in a random direction at speed 7. When returning, the
    // target is instead set 20 units to the side facing inward along the gradient, and the
    // 3600-second period holds off further legs.
    if (scene.wanderClock > scene.wanderPeriod) {
        scene.wanderPeriod = 30.0f;
        scene.wanderClock = 0.0f;
        scene.wanderTargetVelocity = Unit(DrawVector(1.0f, 1.0f, 1.0f)) * 7.0f;
        if (scene.returningHome) {
            scene.wanderPeriod = 3600.0f;
            const Vec3 normal = Unit(Vec3(position.x / (ax * ax), position.y / (ay * ay), position.z / (az * az)));
            if (Dot(scene.worldSide, normal) >= 0.0f)
                scene.wanderTarget = position - 20.0f * scene.worldSide;
            else
                scene.wanderTarget = position + 20.0f * scene.worldSide;
            scene.wanderTargetVelocity = Unit(-scene.wanderTarget) * 10.0f;
        }
    }

    // While returning, the target is re-aimed at the origin at speed 10 on every step and stops
    // within 10 units of it.
    if (scene.returningHome) {
        scene.wanderTargetVelocity = Unit(-scene.wanderTarget) * 10.0f;
        if (Length(scene.wanderTarget) < 10.0f)
            scene.wanderTargetVelocity = {0.0f, 0.0f, 0.0f};
    }
    // The return ends only inside 0.5, well within the 0.75 and 1 thresholds, so the state cannot
    // flicker; a zero period starts a fresh leg next step.
    if (scene.returningHome && e < 0.5f) {
        scene.returningHome = 0;
        scene.wanderPeriod = 0.0f;
    }

    const Vec3 previousTarget = scene.wanderTarget;
    scene.wanderTarget += scene.wanderTargetVelocity * dt;
    // A step that would leave the ellipsoid is redone from the previous target toward a random
    // point in a box half the ellipsoid's size, keeping the old speed.
    if (EllipsoidMeasure(scene, scene.wanderTarget) > 1.0f) {
        const Vec3 aim = DrawVector(scene.roomSize / 4.0f, scene.roomSize / 8.0f, scene.roomSize / 8.0f);
        scene.wanderTargetVelocity = Unit(aim - scene.wanderTarget) * Length(scene.wanderTargetVelocity);
        scene.wanderTarget = previousTarget + scene.wanderTargetVelocity * dt;
    }
}
