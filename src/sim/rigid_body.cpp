// Stages 6 and 9: the local frame's re-origin, and the rigid motion that the
// body's shape changes and the water forces give the whole creature.
#include <cmath>

#include "sim/stages.h"

namespace {

constexpr float kTwoPi = 6.28318531f;

// Yaw rotation of a horizontal point; drops y.
Vec3 Yaw(float angle, const Vec3& p)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Rotates about the vertical by angle and drops y, so the points passed through it, and the
    // centreline and joints later rebuilt from them, lie at y = 0.
    return {p.x * c - p.z * s, 0.0f, p.x * s + p.z * c};
}

}  // namespace

void ReoriginLocalFrame(SceneState& scene, StepLocals& locals)
{
    // The accumulated drift is subtracted from every stored point and then zeroed, keeping the
    // local frame near its origin; later stages receive it through locals.reorigin.
    const Vec3 o = scene.localOffset;
    locals.reorigin = o;
    scene.localOffset = {0.0f, 0.0f, 0.0f};
    for (Vec3& joint : scene.joints)
        joint -= o;
    for (Vec3& point : scene.dragPoints)
        point -= o;
    for (int j = 0; j < kJointCount; ++j)
        locals.jointsAtStart[j] = scene.joints[j];
    // The previous drag points are copied after the shift, so they sit in the same frame as the
    // current ones.
    for (int i = 0; i < kSliceCount; ++i)
        scene.prevDragPoints[i] = scene.dragPoints[i];
}

void MoveRigidBody(SceneState& scene)
{
    const float dt = scene.stepSeconds;

    for (int i = 0; i < kSliceCount; ++i) {
        const int s = scene.massPointSegment[i];
        // Mass points use the centre tangents saved at the end of the previous MoveRigidBody.
        scene.massPoints[i] = scene.centreline[s] + scene.massPointOffset[i] * scene.centreTangents[s];
    }
    Vec3 weighted(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < kSliceCount; ++i)
        weighted += scene.massPointWeights[i] * scene.massPoints[i];
    // Centre of mass; totalMass must be nonzero.
    const Vec3 centre(weighted.x / scene.totalMass, weighted.y / scene.totalMass, weighted.z / scene.totalMass);

    for (int k = 0; k < kCentrelinePoints; ++k)
        scene.centrelineBody[k] = scene.centreline[k] - centre;
    for (int j = 0; j < kJointCount; ++j)
        scene.jointsBody[j] = scene.joints[j] - centre;
    for (int i = 0; i < kSliceCount; ++i)
        scene.massPointsCentred[i] = scene.massPoints[i] - centre;

    // Yaw by bodyYaw maps the body forward (sin yaw, 0, cos yaw) onto +z, so the shape is compared
    // facing +z.
    for (int i = 0; i < kSliceCount; ++i)
        scene.massPointsAligned[i] = Yaw(scene.bodyYaw, scene.massPointsCentred[i]);
    for (int j = 0; j < kJointCount; ++j)
        scene.jointsAligned[j] = Yaw(scene.bodyYaw, scene.jointsBody[j]);
    for (int k = 0; k < kCentrelinePoints; ++k)
        scene.centrelineAligned[k] = Yaw(scene.bodyYaw, scene.centrelineBody[k]);

    // Best-fit turn back onto the reference shape.
    float s1 = 0.0f, s2 = 0.0f;
    for (int i = 0; i < kSliceCount; ++i) {
        const Vec3& p = scene.massPointsReference[i];
        const Vec3& q = scene.massPointsAligned[i];
        const float w = scene.massPointWeights[i];
        s1 += w * (p.z * q.x - p.x * q.z);
        s2 += w * (p.x * q.x + p.z * q.z);
    }
    // delta maximises the weighted sum of p dotted with q turned by delta, which is the
    // least-squares turn onto the reference; atan keeps it within 90 degrees either way. Points
    // equal to the reference turned by -0.1 rad give delta = 0.1.
    const float delta = std::atan(s1 / s2);
    for (Vec3& p : scene.massPointsAligned)
        p = Yaw(delta, p);
    for (Vec3& p : scene.jointsAligned)
        p = Yaw(delta, p);
    for (Vec3& p : scene.centrelineAligned)
        p = Yaw(delta, p);
    for (int i = 0; i <= 6; ++i)
        scene.massPointsReference[i] = scene.massPointsAligned[i];

    scene.prevWorldPosition = scene.worldPosition;

    // Horizontal translation: net force over mass integrates into localVelocity and then
    // localOffset, with y held at 0.
    const Vec3 acceleration(scene.netForce.x / scene.totalMass, 0.0f, scene.netForce.z / scene.totalMass);
    scene.localVelocity += acceleration * dt;
    scene.localVelocity.y = 0.0f;
    scene.localOffset += scene.localVelocity * dt;
    scene.localOffset.y = 0.0f;

    const Vec3 m = scene.localVelocity * dt;
    // The step's displacement is read in the previous yaw's body axes and replayed along the world
    // axes.
    const Vec3 moved = Dot(m, scene.bodyForward) * scene.worldForward + Dot(m, scene.bodySide) * scene.worldSide +
                       Dot(m, scene.bodyUp) * scene.worldUp;
    scene.worldPosition += moved;

    // Vertical speed relaxes toward 0.00004 times netForce.y at rate 0.5 per second; a net upward
    // force of 1000 settles at 0.04.
    scene.verticalSpeed += (0.00002f * scene.netForce.y - 0.5f * scene.verticalSpeed) * dt;
    scene.worldPosition += (dt * scene.verticalSpeed) * scene.worldUp;
    scene.worldVelocity = Vec3(moved.x / dt, moved.y / dt, moved.z / dt) + scene.verticalSpeed * scene.worldUp;

    // Angular momentum is kept when the shape changes its inertia.
    const float previousInertia = scene.yawInertia;
    float inertia = 0.0f;
    for (int i = 0; i < kSliceCount; ++i)
        inertia += scene.massPointWeights[i] * Dot(scene.massPointsAligned[i], scene.massPointsAligned[i]);
    scene.yawInertia = inertia;
    // Angular momentum carries over: with no torque, halving the inertia doubles yawRate.
    // yawInertia must be nonzero.
    scene.yawRate = (previousInertia * scene.yawRate + scene.netTorque.y * dt) / scene.yawInertia;
    const float yawStep = scene.yawRate * dt;
    scene.bodyYaw += yawStep;
    // Only its sine and cosine are read; an angle summed for days as a float
    // would lose the small per-step turns.
    if (std::fabs(scene.bodyYaw) > kPi)
        scene.bodyYaw = std::remainder(scene.bodyYaw, kTwoPi);

    const Vec3 oldForward = scene.bodyForward;
    const Vec3 oldSide = scene.bodySide;
    scene.bodyForward = Unit(Vec3(std::sin(scene.bodyYaw), 0.0f, std::cos(scene.bodyYaw)));
    scene.bodyUp = {0.0f, 1.0f, 0.0f};
    // At yaw 0, forward is +z and side is up crossed with forward, +x.
    scene.bodySide = Unit(Cross(scene.bodyUp, scene.bodyForward));

    // The aligned shape, now turned by delta, is laid back onto the new body axes.
    for (int k = 0; k < kCentrelinePoints; ++k) {
        const Vec3& a = scene.centrelineAligned[k];
        scene.centrelineBody[k] = a.x * scene.bodySide + a.y * scene.bodyUp + a.z * scene.bodyForward;
    }
    for (int j = 0; j < kJointCount; ++j) {
        const Vec3& a = scene.jointsAligned[j];
        scene.jointsBody[j] = a.x * scene.bodySide + a.y * scene.bodyUp + a.z * scene.bodyForward;
    }

    // The world frame turns by this step's yaw, then pitches about side and rolls about forward;
    // the pitch and roll torques are read on the axes from before this step's yaw.
    Vec3 forward = scene.worldForward, side = scene.worldSide, up = scene.worldUp;
    {
        const float c = std::cos(yawStep), s = std::sin(yawStep);
        const Vec3 newSide = c * side - s * forward;
        forward = c * forward + s * side;
        side = newSide;
    }
    // Pitch rate is damped by 15000 over pitchInertia; roll rate relaxes toward 0.00125 times the
    // roll torque at rate 1 per second.
    scene.pitchRate += ((Dot(scene.netTorque, oldSide) - 15000.0f * scene.pitchRate) / scene.pitchInertia) * dt;
    {
        const float beta = scene.pitchRate * dt;
        const float c = std::cos(beta), s = std::sin(beta);
        const Vec3 newForward = c * forward - s * up;
        up = c * up + s * forward;
        forward = newForward;
    }
    scene.rollRate += (0.00125f * Dot(scene.netTorque, oldForward) - scene.rollRate) * dt;
    {
        const float rho = scene.rollRate * dt;
        const float c = std::cos(rho), s = std::sin(rho);
        const Vec3 newUp = c * up + s * side;
        side = c * side - s * up;
        up = newUp;
    }
    // Forward is kept and side and up are rebuilt from it, so rounding in the three rotations does
    // not leave the frame skewed.
    forward = Unit(forward);
    side = Unit(Cross(up, forward));
    up = Unit(Cross(forward, side));
    scene.worldForward = forward;
    scene.worldSide = side;
    scene.worldUp = up;

    const Vec3 vertical(0.0f, 1.0f, 0.0f);
    for (int k = 0; k < kCentreSegments; ++k) {
        // Segment k points from point k+1 to point k. Because the rebuilt centreline lies at y =
        // 0, the tangents are horizontal and the sides come out unit length.
        scene.bodyTangents[k] = Unit(scene.centrelineBody[k] - scene.centrelineBody[k + 1]);
        scene.bodyUps[k] = vertical;
        scene.bodySides[k] = Cross(vertical, scene.bodyTangents[k]);
        // These centre copies feed the next step's mass points.
        scene.centreTangents[k] = scene.bodyTangents[k];
        scene.centreUps[k] = scene.bodyUps[k];
        scene.centreSides[k] = scene.bodySides[k];
    }
    // Adding localOffset back returns the shape to the local frame that ReoriginLocalFrame folds
    // away next step.
    for (int k = 0; k < kCentrelinePoints; ++k)
        scene.centreline[k] = scene.centrelineBody[k] + scene.localOffset;
    for (int j = 0; j < kJointCount; ++j)
        scene.joints[j] = scene.jointsBody[j] + scene.localOffset;
}
