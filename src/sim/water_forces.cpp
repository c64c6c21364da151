// Stage 12: drag on the side fins and on 25 points along the body, summed
// into the force and torque of the next step, and the joint velocities the
// next step's spine starts from.
#include <cmath>

#include "sim/stages.h"

namespace {

constexpr float kFinForceStart = 0.19198622f;  // 11 degrees
constexpr float kFinForceFull = 0.78539816f;   // 45 degrees

// Drag magnitude per unit area for a sideways speed u.
float Drag(float u)
{
    // Linear term plus u·|u|, so the drag keeps the sign of u and is odd in it.
    return 8.0f * u + u * std::fabs(u);
}

// Share of its drag a fin gives: none near rest, all once spread past 45 degrees.
float SpreadWeight(float innerAngle)
{
    // Linear between the two angles: at 28 degrees the weight is (28−11)/(45−11) = 0.5.
    float w = (innerAngle - kFinForceStart) / (kFinForceFull - kFinForceStart);
    if (innerAngle < kFinForceStart)
        w = 0.0f;
    if (innerAngle > kFinForceFull)
        w = 1.0f;
    return w;
}

struct FinTriangle {
    Vec3 tipUpper, tipLower, root, centroid;
};

// The tips are the last edge points, and the root is the midpoint of the first pair.
FinTriangle Triangle(const Vec3 (&upper)[11], const Vec3 (&lower)[11])
{
    FinTriangle t;
    t.tipUpper = upper[10];
    t.tipLower = lower[10];
    t.root = (upper[0] + lower[0]) * 0.5f;
    const Vec3 sum = t.tipUpper + t.tipLower + t.root;
    t.centroid = Vec3(sum.x / 3.0f, sum.y / 3.0f, sum.z / 3.0f);
    return t;
}

// Triangle area is half the cross product's length. u is the centroid's speed along the normal,
// from its move over dt, and the force opposes it.
Vec3 FinForce(const Vec3& areaVector, const Vec3& centroid, const Vec3& previousCentroid, float innerAngle, float dt)
{
    const float area = Length(areaVector) / 2.0f;
    const Vec3 n = Unit(areaVector);
    const float u = Dot(centroid - previousCentroid, n) / dt;
    return (-Drag(u) * area * n) * SpreadWeight(innerAngle);
}

}  // namespace

void ApplyWaterForces(SceneState& scene, const StepLocals& locals)
{
    const float dt = scene.stepSeconds;

    const FinTriangle left = Triangle(locals.leftUpperEdge, locals.leftLowerEdge);
    const FinTriangle right = Triangle(locals.rightUpperEdge, locals.rightLowerEdge);
    // Last step's centroids are shifted by reorigin into this step's frame. On the first step they
    // equal the current ones, so u and the fin forces are 0.
    scene.leftWebCentroid -= locals.reorigin;
    scene.rightWebCentroid -= locals.reorigin;
    if (scene.firstStep) {
        scene.leftWebCentroid = left.centroid;
        scene.rightWebCentroid = right.centroid;
    }
    // The right fin's corners are taken in mirrored order.
    const Vec3 leftArea = Cross(left.tipUpper - left.root, left.tipLower - left.root);
    const Vec3 rightArea = Cross(right.tipLower - right.root, right.tipUpper - right.root);
    scene.leftWebForce = FinForce(leftArea, left.centroid, scene.leftWebCentroid, scene.leftFinAngle, dt);
    scene.rightWebForce = FinForce(rightArea, right.centroid, scene.rightWebCentroid, scene.rightFinAngle, dt);
    // Stored only after use, to be the previous centroids for the next step.
    scene.leftWebCentroid = left.centroid;
    scene.rightWebCentroid = right.centroid;
    const Vec3 leftMoment = Cross(left.centroid - scene.localOffset, scene.leftWebForce);
    const Vec3 rightMoment = Cross(right.centroid - scene.localOffset, scene.rightWebForce);

    // Sum of weight times squared distance from the body origin of each mass point.
    float inertia = 0.0f;
    for (int i = 0; i < kSliceCount; ++i) {
        const int s = scene.massPointSegment[i];
        scene.massPointsCentred[i] = scene.centrelineBody[s] + scene.massPointOffset[i] * scene.bodyTangents[s];
        inertia += scene.massPointWeights[i] * Dot(scene.massPointsCentred[i], scene.massPointsCentred[i]);
    }
    scene.yawInertia = inertia;

    for (int k = 0; k < kSliceCount; ++k) {
        const int s = scene.dragPointSegment[k];
        // Body-space points, moved into the world by localOffset, take the frame of their segment.
        scene.dragPointsBody[k] = scene.centrelineBody[s] + scene.dragPointOffset[k] * scene.bodyTangents[s];
        scene.dragPoints[k] = scene.dragPointsBody[k] + scene.localOffset;
        scene.dragPointTangents[k] = scene.centreTangents[s];
        scene.dragPointSides[k] = scene.centreSides[s];
        scene.dragPointUps[k] = scene.centreUps[s];
    }

    // Only sideways motion is resisted; along the body and up and down is free.
    Vec3 force(0.0f, 0.0f, 0.0f);
    for (int k = 0; k < kSliceCount; ++k) {
        scene.dragPointMotion[k] = scene.dragPoints[k] - scene.prevDragPoints[k];
        // Only motion along the segment's side counts.
        const float speed = Dot(scene.dragPointMotion[k], scene.dragPointSides[k]) / dt;
        scene.dragPointNormalSpeed[k] = speed;
        // A signed square matching u·|u| in Drag, so the force is −side·(8v + v|v|)·area.
        scene.dragPointNormalSpeedSq[k] = speed < 0.0f ? -(speed * speed) : speed * speed;
        scene.dragPointForces[k] =
            -scene.dragPointSides[k] * ((8.0f * speed + scene.dragPointNormalSpeedSq[k]) * scene.dragPointArea[k]);
        force += scene.dragPointForces[k];
    }
    force += scene.leftWebForce;
    force += scene.rightWebForce;
    scene.localSpeed = Length(scene.localVelocity);
    // Quadratic drag on the whole body's velocity, opposing it.
    force += -2.0f * scene.localSpeed * scene.localVelocity;
    scene.netForce = force;

    Vec3 torque(0.0f, 0.0f, 0.0f);
    for (int k = 0; k < kSliceCount; ++k) {
        // Moments are taken of the body-space points, about the body origin.
        scene.dragPointMoments[k] = Cross(scene.dragPointsBody[k], scene.dragPointForces[k]);
        torque += scene.dragPointMoments[k];
    }
    torque += leftMoment;
    torque += rightMoment;
    scene.netTorque = torque;

    // Velocity of each joint from its move since the start of this step.
    for (int j = 0; j < kJointCount; ++j) {
        const Vec3 moved = scene.joints[j] - locals.jointsAtStart[j];
        scene.jointVelocities[j] = Vec3(moved.x / dt, moved.y / dt, moved.z / dt);
    }
}
