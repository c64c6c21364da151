// Stage 8: a smooth 42-point centreline of five circular arcs threaded
// through the spine joints, with a frame per segment.
#include <algorithm>
#include <cmath>

#include "sim/stages.h"

namespace {

struct Arc {
    Vec3 start;  // direction at the start of the arc
    Vec3 side;   // direction it turns toward
    float turn;  // total turn angle

    Vec3 DirectionAt(float fraction) const
    {
        return std::cos(turn * fraction) * start + std::sin(turn * fraction) * side;
    }
};

// Rounding can push the cross product of two unit vectors just past 1.
float SafeAsin(float value)
{
    return std::asin(std::clamp(value, -1.0f, 1.0f));
}

}  // namespace

void BuildCentrelineArcs(SceneState& scene, const StepLocals& locals)
{
    const Vec3* joint = scene.joints;
    Vec3* d = scene.segmentDirections;
    for (int k = 0; k < kSegmentCount; ++k)
        d[k] = Unit(joint[k] - joint[k + 1]);

    {
        const Vec3 a = d[1];
        const Arc head{a, Vec3(a.z, 0.0f, -a.x), SafeAsin(Cross(a, d[0]).y)};
        const float h = scene.arcLengths[0] / 8.0f;
        scene.headArc[0] = locals.midSnout + (h / 2.0f) * head.DirectionAt(0.0f);
        for (int i = 1; i <= 7; ++i)
            scene.headArc[i] = scene.headArc[i - 1] + h * head.DirectionAt(static_cast<float>(i) / 8.0f);
        scene.headArc[8] = scene.headArc[7] + (h / 2.0f + scene.snoutExtension) * head.DirectionAt(1.0f);
    }
    for (int i = 0; i <= 8; ++i)
        scene.centreline[i] = scene.headArc[8 - i];

    Vec3 p = locals.midSnout;
    for (int u = 1; u <= 4; ++u) {
        const Vec3 a = -d[u];
        const Arc body{a, Vec3(-a.z, 0.0f, a.x), SafeAsin(Cross(-d[u + 1], a).y)};
        const float h = scene.arcLengths[u] / 8.0f;
        Vec3* points = scene.bodyArcs + 8 * (u - 1);
        points[0] = p + (h / 2.0f) * body.DirectionAt(0.0f);
        for (int i = 1; i <= 7; ++i)
            points[i] = points[i - 1] + h * body.DirectionAt(static_cast<float>(i) / 8.0f);
        p = points[7] + (h / 2.0f) * body.DirectionAt(1.0f);
    }
    scene.bodyArcs[32] = p;
    for (int i = 0; i < kBodyArcPoints; ++i)
        scene.centreline[9 + i] = scene.bodyArcs[i];

    const Vec3 up(0.0f, 1.0f, 0.0f);
    for (int i = 0; i < kCentreSegments; ++i) {
        scene.centreTangents[i] = Unit(scene.centreline[i] - scene.centreline[i + 1]);
        scene.centreUps[i] = up;
        scene.centreSides[i] = Cross(up, scene.centreTangents[i]);
    }
}
