/*
 * Builds the creature's rest pose along the z axis. The skeleton and the slice-centre arcs give a
 * centreline that runs 25 units from the nose at z 13 to the tail at z -12. The body surface, mass
 * slices and drag slices are bound to it with the nose at the origin, and then everything is moved
 * so that the weighted mass centre sits at the origin before the body is placed once.
 */
#include "scene/rest_pose.h"

#include "scene/body_surface.h"

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr int kSlicesPerArc = 8;

// Lateral area of each slice: the height sum is scaled, then the addend
// accounts for the fins along that stretch of the body.
struct DragAreaShape {
    float factor;
    float addend;
};
// Entry k belongs to the slice at depth k + 0.5, and a negative addend takes area away.
constexpr DragAreaShape kDragAreaShapes[kSliceCount] = {
    {0.7f, 0.0f},  {0.7f, 0.0f},   {0.7f, 0.0f},  {1.0f, 0.0f},       {0.7f, 0.0f},        {0.7f, 0.0f},  {0.7f, 0.0f},
    {0.7f, 0.0f},  {0.7f, 0.935f}, {0.7f, 1.65f}, {0.7f, 1.55f},      {0.7f, 1.45f},       {0.7f, 1.35f}, {0.7f, 1.25f},
    {0.7f, 1.15f}, {0.7f, 1.05f},  {0.75f, 1.7f}, {0.8f, 2.1750002f}, {0.85f, 1.1750001f}, {0.9f, 0.16f}, {0.95f, 0.0f},
    {1.0f, 0.0f},  {1.0f, 0.0f},   {1.0f, 0.0f},  {1.0f, -1.45f},
};

Vec3 AlongZ(float z)
{
    return {0.0f, 0.0f, z};
}

void BuildSkeleton(SceneState& s)
{
    s.snoutExtension = 7.0f;
    const float arcLengths[kArcCount] = {6.0f, 4.0f, 4.0f, 2.0f, 2.0f};
    for (int k = 0; k < kArcCount; ++k)
        s.arcLengths[k] = arcLengths[k];
    // With arcs of 6, 4, 4, 2 and 2 and a snout of 7, the spacings come to 10, 5, 4, 3, 2 and 1.
    s.jointSpacing[1] = s.arcLengths[0] / 2.0f + s.snoutExtension;
    for (int k = 2; k <= 5; ++k) {
        s.jointSpacing[k] = s.arcLengths[k - 2] / 2.0f + s.arcLengths[k - 1] / 2.0f;
    }
    s.jointSpacing[6] = s.arcLengths[4] / 2.0f;

    // Joint 1 sits at z 3 and joint 0 at 13, where the nose point of the centreline lands. Joint 2
    // sits at -2, and each later joint steps back by its spacing, to -6, -9, -11 and -12.
    s.joints[1] = AlongZ(s.arcLengths[0] / 2.0f);
    s.joints[0] = s.joints[1] + AlongZ(s.jointSpacing[1]);
    s.joints[2] = AlongZ(-s.arcLengths[1] / 2.0f);
    for (int k = 3; k < kJointCount; ++k)
        s.joints[k] = s.joints[k - 1] - AlongZ(s.jointSpacing[k]);
    for (Vec3& v : s.jointVelocities)
        v = {0.0f, 0.0f, 0.0f};
    for (Vec3& d : s.segmentDirections)
        d = {0.0f, 0.0f, 1.0f};
}

// Slice centres of every arc: the head arc toward the nose, the body arcs
// toward the tail.
void BuildArcs(SceneState& s)
{
    // The head arc of length 6 gives slices 0.75 long, centred from 0.375 to 5.625. Its last point
    // adds half a slice and the snout, reaching z 13.
    float h = s.arcLengths[0] / kSlicesPerArc;
    s.headArc[0] = AlongZ(h / 2.0f);
    for (int k = 1; k < kSlicesPerArc; ++k)
        s.headArc[k] = s.headArc[k - 1] + AlongZ(h);
    s.headArc[kSlicesPerArc] = s.headArc[kSlicesPerArc - 1] + AlongZ(h / 2.0f + s.snoutExtension);

    Vec3 start{0.0f, 0.0f, 0.0f};
    int n = 0;
    for (int arc = 1; arc < kArcCount; ++arc) {
        h = s.arcLengths[arc] / kSlicesPerArc;
        // Each body arc continues from where the previous one ended: the first gives centres from
        // -0.25 to -3.75 and ends at -4, and the fourth ends at the tail, -12.
        s.bodyArcs[n++] = start - AlongZ(h / 2.0f);
        for (int k = 1; k < kSlicesPerArc; ++k, ++n)
            s.bodyArcs[n] = s.bodyArcs[n - 1] - AlongZ(h);
        start = s.bodyArcs[n - 1] - AlongZ(h / 2.0f);
    }
    s.bodyArcs[n] = start;

    for (int k = 0; k < kHeadArcPoints; ++k)
        s.centreline[k] = s.headArc[kHeadArcPoints - 1 - k];
    for (int k = 0; k < kBodyArcPoints; ++k)
        s.centreline[kHeadArcPoints + k] = s.bodyArcs[k];
}

void ShiftCentreline(SceneState& s, const Vec3& by)
{
    for (Vec3& p : s.centreline)
        p += by;
}

void BuildSegmentFrames(SceneState& s)
{
    for (int k = 0; k < kCentreSegments; ++k) {
        s.centreTangents[k] = Normalize(s.centreline[k] - s.centreline[k + 1]);
        s.centreUps[k] = {0.0f, 1.0f, 0.0f};
        // Every frame uses world y as up, so on the rest centreline the tangent is +z and the side
        // is x.
        s.centreSides[k] = Cross(s.centreUps[k], s.centreTangents[k]);
    }
}

Vec3 PointOnSegment(const SceneState& s, int segment, float offset)
{
    return s.centreline[segment] + offset * s.centreTangents[segment];
}

}  // namespace

void BuildRestPose(SceneState& s)
{
    BuildSkeleton(s);
    BuildArcs(s);

    // Bind with the nose tip at the origin, so that z is minus the depth.
    const Vec3 noseTip = s.centreline[0];
    ShiftCentreline(s, -noseTip);
    for (int k = 0; k < kCentreSegments; ++k) {
        s.centreSegmentLengths[k] = s.centreline[k].z - s.centreline[k + 1].z;
    }

    BodyRestShape rest;
    BuildBodySurface(s, rest);

    float sliceDepths[kSliceCount];
    float topHeights[kSliceCount];
    float widths[kSliceCount];
    for (int k = 0; k < kSliceCount; ++k) {
        // Slice k is centred at depth k + 0.5, and its values are read from the same profiles as
        // the surface.
        float depth = static_cast<float>(k) + 0.5f;
        sliceDepths[k] = -depth;
        topHeights[k] = EvalProfile(heightProfile, depth);
        widths[k] = EvalWidthProfile(widthProfile, depth);
    }

    s.totalMass = 0.0f;
    for (int k = 0; k < kSliceCount; ++k) {
        float top = topHeights[k];
        float bottom = kBottomDepthRatio * top;
        // Each weight adds a half ellipse above the centreline (pi/2 * top * width) and one below
        // with 0.7 of the height, giving the cross-section area at that depth.
        s.massPointWeights[k] = kHalfPi * top * widths[k] + kHalfPi * bottom * widths[k];
        s.totalMass += s.massPointWeights[k];
        s.dragPointArea[k] = (top + bottom) * kDragAreaShapes[k].factor + kDragAreaShapes[k].addend;
    }

    BindBodySurface(s, rest);
    for (int k = 0; k < kSliceCount; ++k) {
        int segment = FindCentreSegment(s.centreline, sliceDepths[k]);
        // The offset is negative and measured from the segment's first point along its tangent, so
        // PointOnSegment with the rest tangent +z rebuilds the slice at its own depth.
        float offset = sliceDepths[k] - s.centreline[segment].z;
        s.massPointSegment[k] = segment;
        s.massPointOffset[k] = offset;
        s.dragPointSegment[k] = segment;
        s.dragPointOffset[k] = offset;
    }
    // Binding needed the nose at the origin; the pose moves back before the frames and mass points
    // are worked out.
    ShiftCentreline(s, noseTip);
    BuildSegmentFrames(s);

    Vec3 weighted{0.0f, 0.0f, 0.0f};
    for (int k = 0; k < kSliceCount; ++k) {
        s.massPoints[k] = PointOnSegment(s, s.massPointSegment[k], s.massPointOffset[k]);
        weighted += s.massPointWeights[k] * s.massPoints[k];
    }
    const Vec3 massCentre = weighted * (1.0f / s.totalMass);
    s.yawInertia = 0.0f;
    for (int k = 0; k < kSliceCount; ++k) {
        s.massPoints[k] -= massCentre;
        s.massPointsCentred[k] = s.massPoints[k];
    }
    for (int k = 0; k < kSliceCount; ++k) {
        const Vec3& p = s.massPointsCentred[k];
        s.yawInertia += Dot(p, p) * s.massPointWeights[k];
    }
    s.pitchInertia = s.yawInertia;
    for (int k = 0; k < kSliceCount; ++k) {
        s.massPointsAligned[k] = s.massPoints[k];
        s.massPointsReference[k] = s.massPointsAligned[k];
    }

    // Moving the centreline and joints by the mass centre puts it at the origin, and the drag
    // points and surface below are placed from the moved centreline.
    ShiftCentreline(s, -massCentre);
    for (Vec3& joint : s.joints)
        joint -= massCentre;
    s.localOffset = {0.0f, 0.0f, 0.0f};

    for (int k = 0; k < kSliceCount; ++k) {
        int segment = s.dragPointSegment[k];
        s.dragPoints[k] = PointOnSegment(s, segment, s.dragPointOffset[k]);
        s.dragPointTangents[k] = s.centreTangents[segment];
        s.dragPointSides[k] = s.centreSides[segment];
        s.dragPointUps[k] = s.centreUps[segment];
    }

    PlaceBodySurface(s);

    s.followPoint = s.localOffset;
    s.followVelocity = {0.0f, 0.0f, 0.0f};
    s.followSpeed = Length(s.followVelocity);
}
