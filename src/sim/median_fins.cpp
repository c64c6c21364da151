// Stage 13: the ridge fin, the rear fin and the small fin pair follow the
// body surface rigidly; each is written with both faces.
#include <cmath>

#include "scene/scene_messages.h"
#include "sim/stages.h"

namespace {

constexpr float kRake = 1.0471976f;  // 60 degrees

// A degenerate body surface shows up as a direction that is not unit length.
Vec3 CheckedUnit(const Vec3& v)
{
    // Unit returns zero for a zero vector, so a collapsed difference gives length 0, misses the
    // 0.001 tolerance and shows the message; the result is returned either way.
    const Vec3 u = Unit(v);
    if (std::fabs(Length(u) - 1.0f) > 0.001f)
        ShowSceneMessage("error", "title");
    return u;
}

// Rings firstRing through firstRing + stations - 1 are read, plus one ring past the last for the
// along direction at the final station.
struct FinShape {
    int firstRing;
    int stations;
    int column;        // column of the base row
    int acrossColumn;  // column the across direction is taken at
    float baseHeight;
    bool underneath;  // rear fin: the cross products are taken in mirrored order
};

// The stations of a fin (at most 21) and its strips.
void BuildStationFin(const SceneState& scene, const FinShape& shape, SheetVertex* stripA, SheetVertex* stripB)
{
    // The fixed local arrays allow at most 21 stations; the ridge fin uses all 21 and the rear fin
    // uses 7.
    constexpr int kMax = 21;
    const SheetVertex* left = scene.sheetVertsLeft;
    const SheetVertex* right = scene.sheetVertsRight;
    const int n = shape.stations;
    Vec3 base[kMax], along[kMax], dir[kMax], tip[kMax], edge[kMax], face[kMax], between[kMax];

    for (int i = 0; i < n; ++i) {
        const int k = shape.firstRing + i;
        base[i] = At(left, k, shape.column);
        // along points from ring k+1 to ring k at the base column, and across runs from the left
        // half to the right half at acrossColumn; their cross product gives the outward direction.
        along[i] = CheckedUnit(At(left, k, shape.column) - At(left, k + 1, shape.column));
        const Vec3 across = CheckedUnit(At(right, k, shape.acrossColumn) - At(left, k, shape.acrossColumn));
        // Swapping the cross order negates out, so the rear fin stands on the opposite side of the
        // surface from the ridge fin.
        const Vec3 out = CheckedUnit(shape.underneath ? Cross(across, along[i]) : Cross(along[i], across));
        // Height falls linearly along the fin. The ridge fin goes from 2.0 at station 0 to 2.0 -
        // 20 * 1.2 / 21, about 0.86, at station 20. The rear fin goes from 1.75 to about 0.72.
        const float height = shape.baseHeight - static_cast<float>(i) * 1.2f / static_cast<float>(n);
        dir[i] = CheckedUnit(std::cos(kRake) * -along[i] + std::sin(kRake) * out);
        tip[i] = base[i] + height * dir[i];
    }
    // edge, face and between exist only for the n - 1 gaps between stations.
    for (int i = 0; i + 1 < n; ++i)
        edge[i] = CheckedUnit(tip[i] - tip[i + 1]);
    for (int i = 0; i + 1 < n; ++i) {
        // face[i] is normal to the plane spanned by along and the fin direction at station i.
        // between[i] is normal to the plane of the next tip edge and the next station's direction.
        // The mirrored order keeps both consistent with the negated out.
        face[i] = Unit(shape.underneath ? Cross(dir[i], along[i]) : Cross(along[i], dir[i]));
        between[i] = Unit(shape.underneath ? Cross(dir[i + 1], edge[i]) : Cross(edge[i], dir[i + 1]));
    }

    // Interior vertices average the face and between normals of the gaps on both sides; the first
    // and last stations touch one gap each.
    const int last = n - 1;
    for (int i = 0; i < n; ++i) {
        Vec3 baseNormal, tipNormal;
        if (i == 0) {
            baseNormal = face[0];
            tipNormal = Unit(face[0] + between[0]);
        } else if (i == last) {
            baseNormal = Unit(face[last - 1] + between[last - 1]);
            tipNormal = between[last - 1];
        } else {
            baseNormal = Unit(face[i - 1] + between[i - 1] + face[i]);
            tipNormal = Unit(between[i - 1] + face[i] + between[i]);
        }
        // Each strip holds 2n vertices, with the base at even indices and the tip at odd ones;
        // strip B repeats the positions with negated normals, so the fin has a face for each side.
        stripA[2 * i].position = stripB[2 * i].position = base[i];
        stripA[2 * i + 1].position = stripB[2 * i + 1].position = tip[i];
        stripA[2 * i].normal = baseNormal;
        stripA[2 * i + 1].normal = tipNormal;
        stripB[2 * i].normal = -baseNormal;
        stripB[2 * i + 1].normal = -tipNormal;
    }
}

void SetTriangle(SheetVertex* out, const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& normal)
{
    out[0].position = p0;
    out[1].position = p1;
    out[2].position = p2;
    out[0].normal = out[1].normal = out[2].normal = normal;
}

// One triangle on each side at ring 17, column 18. x runs along the body toward ring 17, y runs
// from the left half to the right half, and w is x crossed with -y.
void BuildSmallFins(SceneState& scene)
{
    const SheetVertex* left = scene.sheetVertsLeft;
    const SheetVertex* right = scene.sheetVertsRight;
    const Vec3 x = Unit(At(left, 17, 18) - At(left, 18, 18));
    const Vec3 y = Unit(At(right, 17, 16) - At(left, 17, 16));
    const Vec3 w = Unit(Cross(x, -y));

    const Vec3 p0 = At(left, 17, 18);
    // The left fin reaches 3 units along -x, tilted 0.1 toward -y, then 1.5 more mostly along -y
    // and partly along w; the right fin mirrors this with +y.
    const Vec3 p1 = p0 + 3.0f * Unit(-x - 0.1f * y);
    const Vec3 p2 = p1 + 1.5f * Unit(-0.5f * x - y + 0.5f * w);
    const Vec3 m = Unit(Cross(p1 - p0, p2 - p1));

    const Vec3 q0 = At(right, 17, 18);
    const Vec3 q1 = q0 + 3.0f * Unit(-x + 0.1f * y);
    const Vec3 q2 = q1 + 1.5f * Unit(-0.5f * x + y + 0.5f * w);
    // The cross order is reversed for the mirrored triangle so its normal sits on the matching
    // side of the mirrored geometry.
    const Vec3 mirrored = Unit(Cross(q2 - q1, q1 - q0));

    SheetVertex* t = scene.smallFinTriangles;
    SetTriangle(t + 0, p0, p1, p2, m);
    SetTriangle(t + 3, p0, p1, p2, -m);
    SetTriangle(t + 6, q0, q1, q2, mirrored);
    SetTriangle(t + 9, q0, q1, q2, -mirrored);

    // Two of the four triangles, the left back face and the right front face, list their last two
    // vertices swapped (3, 5, 4 and 6, 8, 7), which reverses their winding.
    static constexpr uint16_t kIndices[kSmallFinVertices] = {0, 1, 2, 3, 5, 4, 6, 8, 7, 9, 10, 11};
    for (int i = 0; i < kSmallFinVertices; ++i)
        scene.smallFinIndices[i] = kIndices[i];
}

}  // namespace

// Ridge fin: 21 stations from ring 17 at column 0, across taken at column 2. Rear fin: 7 stations
// from ring 33 at column 18, mirrored, across taken at column 16.
void BuildMedianFins(SceneState& scene)
{
    BuildStationFin(scene, {17, 21, 0, 2, 2.0f, false}, scene.ridgeFinStripA, scene.ridgeFinStripB);
    BuildStationFin(scene, {33, 7, 18, 16, 1.75f, true}, scene.rearFinStripA, scene.rearFinStripB);
    BuildSmallFins(scene);
}
