// Stage 11, second half: each side fin's membrane between a curved upper and
// lower edge, written as a strip twice, with normals and reversed.
#include <cmath>

#include "sim/stages.h"

namespace {

// Elevation of each edge out of the sweep plane: the upper edge rises 20 degrees and the lower
// edge dips 10 degrees.
constexpr float kUpperElevation = 0.34906584f;   // 20 degrees
constexpr float kLowerElevation = -0.17453292f;  // -10 degrees

void EdgeNormals(const Vec3 (&edge)[11], const Vec3 (&rungs)[11], Vec3 (&normals)[11])
{
    // End points take the normal of their single segment. Each interior point averages the unit
    // normals of the segments on both sides, each crossed with the rung at that point.
    Vec3 step[10];
    for (int i = 0; i < 10; ++i)
        step[i] = edge[i + 1] - edge[i];
    normals[0] = Unit(Cross(step[0], rungs[0]));
    for (int i = 1; i <= 9; ++i)
        normals[i] = Unit(Unit(Cross(step[i - 1], rungs[i])) + Unit(Cross(step[i], rungs[i])));
    normals[10] = Unit(Cross(step[9], rungs[10]));
}

void BuildWeb(float inner, float outer, const Vec3& backward, const Vec3& side, const Vec3& up, const SheetVertex* half,
              Vec3 (&upper)[11], Vec3 (&lower)[11], SheetVertex* strip, SheetVertex* reversed)
{
    Vec3 upperDir[10], lowerDir[10];
    for (int j = 0; j < 10; ++j) {
        // Ten directions sweep evenly from the inner angle to the outer angle; dividing by 9 makes
        // j = 9 land exactly on the outer angle.
        const float sweep = inner - (inner - outer) * static_cast<float>(j) / 9.0f;
        const Vec3 inPlane = std::cos(sweep) * backward + std::sin(sweep) * side;
        upperDir[j] = std::cos(kUpperElevation) * inPlane + std::sin(kUpperElevation) * up;
        lowerDir[j] = std::cos(kLowerElevation) * inPlane + std::sin(kLowerElevation) * up;
    }
    // Both edges start at ring 14, the upper at column 10 and the lower at column 11. Each takes
    // ten steps: 0.38 each, 3.8 in all, for the upper edge, and 0.32 each, 3.2 in all, for the
    // lower edge.
    upper[0] = half[14 * kSheetColumns + 10].position;
    lower[0] = half[14 * kSheetColumns + 11].position;
    for (int i = 1; i <= 10; ++i) {
        upper[i] = upper[i - 1] + 0.38f * upperDir[i - 1];
        lower[i] = lower[i - 1] + 0.32f * lowerDir[i - 1];
    }

    Vec3 rungs[11], upperNormals[11], lowerNormals[11];
    // Rungs join matching upper and lower points and set the side each edge normal faces.
    for (int i = 0; i <= 10; ++i)
        rungs[i] = lower[i] - upper[i];
    EdgeNormals(upper, rungs, upperNormals);
    EdgeNormals(lower, rungs, lowerNormals);

    // Each strip holds 22 vertices, lower at even and upper at odd indices; the second strip
    // repeats the positions with negated normals.
    for (int i = 0; i <= 10; ++i) {
        strip[2 * i].position = reversed[2 * i].position = lower[i];
        strip[2 * i + 1].position = reversed[2 * i + 1].position = upper[i];
        strip[2 * i].normal = lowerNormals[i];
        strip[2 * i + 1].normal = upperNormals[i];
        reversed[2 * i].normal = -lowerNormals[i];
        reversed[2 * i + 1].normal = -upperNormals[i];
    }
}

}  // namespace

void BuildSideFinWebs(SceneState& scene, StepLocals& locals)
{
    // The left web sweeps toward -finRight, mirroring the right web.
    BuildWeb(scene.leftFinAngle, scene.leftFinOuterAngle, locals.finBackward, -locals.finRight, locals.finUp,
             scene.sheetVertsLeft, locals.leftUpperEdge, locals.leftLowerEdge, scene.leftWebUpperStrip,
             scene.leftWebLowerStrip);
    BuildWeb(scene.rightFinAngle, scene.rightFinOuterAngle, locals.finBackward, locals.finRight, locals.finUp,
             scene.sheetVertsRight, locals.rightUpperEdge, locals.rightLowerEdge, scene.rightWebUpperStrip,
             scene.rightWebLowerStrip);
}
