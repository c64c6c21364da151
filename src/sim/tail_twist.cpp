// Stage 10: the rear of the body twists and pitches, the centreline is
// rebuilt from the tilted tangents, and both body halves are skinned on it.
#include <algorithm>
#include <cmath>

#include "sim/stages.h"

namespace {

// Segments below kRearStart keep their frames; segments 15 to 22 ramp the tilt in, and every later
// segment takes it in full.
constexpr int kRearStart = 15;
constexpr int kRampSegments = 8;

// Turns a toward b by angle t, both from their old values.
void Turn(Vec3& a, Vec3& b, float t)
{
    // Both new vectors are built from the old a and b, so newA is held back until b has been
    // updated; rotating a in place first would turn b with the wrong vector.
    const float c = std::cos(t), s = std::sin(t);
    const Vec3 newA = c * a + s * b;
    b = c * b - s * a;
    a = newA;
}

// Each vertex places its local side, up and tangent coordinates in the frame of its centre
// segment. Normals are placed the same way but without the point. It reads the scene's frames, so
// it must run after they are written back.
void SkinHalf(SheetVertex* verts, const int32_t* segments, const Vec3* local, const Vec3* normalLocal,
              const SceneState& scene)
{
    for (int i = 0; i < kSheetVertexCount; ++i) {
        const int k = segments[i];
        const Vec3& l = local[i];
        const Vec3& m = normalLocal[i];
        verts[i].position =
            scene.centreline[k] + l.x * scene.centreSides[k] + l.y * scene.centreUps[k] + l.z * scene.centreTangents[k];
        verts[i].normal = m.x * scene.centreSides[k] + m.y * scene.centreUps[k] + m.z * scene.centreTangents[k];
    }
    // Smooth the normals across the seams of the tail's rings.
    for (int ring : {43, 45, 47}) {
        for (int c = 0; c < kSheetColumns; ++c) {
            const Vec3 sum =
                verts[(ring - 1) * kSheetColumns + c].normal + verts[(ring + 1) * kSheetColumns + c].normal;
            verts[ring * kSheetColumns + c].normal = Unit(sum);
        }
    }
}

}  // namespace

void TwistTailAndSkin(SceneState& scene, const StepLocals& locals)
{
    const float dt = scene.stepSeconds;

    // Signed turn between neighbouring tangents about the world y axis, taken from the y of their
    // cross product; the clamp keeps asin defined when rounding pushes it just past 1.
    float bend[kCentreSegments - 1];
    for (int i = 0; i < kCentreSegments - 1; ++i) {
        const float y = Cross(scene.centreTangents[i], scene.centreTangents[i + 1]).y;
        bend[i] = std::asin(std::clamp(y, -1.0f, 1.0f));
    }

    // Copies, so that bend and the tilts are worked on the old frames and the scene takes the new
    // ones only at the end.
    Vec3 t[kCentreSegments], s[kCentreSegments], u[kCentreSegments];
    for (int i = 0; i < kCentreSegments; ++i) {
        t[i] = scene.centreTangents[i];
        s[i] = scene.centreSides[i];
        u[i] = scene.centreUps[i];
    }

    // Sideways bend at segment 23 drives the rear's pitch. The ramp gives segment 15 one eighth of
    // it and segment 22 all of it.
    const float pitch = (scene.tailPitchDegrees / 20.0f) * 3.4906585f * bend[23];
    for (int i = kRearStart; i < kRearStart + kRampSegments; ++i)
        Turn(t[i], u[i], -pitch * static_cast<float>(i - 14) / 8.0f);
    for (int i = kRearStart + kRampSegments; i < kCentreSegments; ++i)
        Turn(t[i], u[i], -pitch);

    const float sideY = scene.worldSide.y;
    // Cubic in the y of the body's side vector plus a product of the turn and pitch commands;
    // while the user interacts, the pointer's swerve replaces it.
    scene.twistDrive =
        3000.0f * sideY * sideY * sideY + 6000.0f * sideY - 15000.0f * scene.turnCommand * scene.pitchCommand;
    if (scene.userInteracting)
        scene.twistDrive = locals.pointerSwerve;

    // tailPitchDegrees still holds the previous step's value here, so a pitch beyond 20 degrees
    // shuts off the drive while the spring and damping go on pulling the twist back.
    const float gate = std::fabs(scene.tailPitchDegrees) > 20.0f ? 0.0f : 1.0f;
    // Damped spring with stiffness 10 and damping 4, stepped semi-implicitly: the rate is updated
    // first and the angle uses the new rate.
    const float accel = 0.0001f * gate * scene.twistDrive - 10.0f * scene.twistAngle - 4.0f * scene.twistRate;
    scene.twistRate += accel * dt;
    scene.twistAngle += scene.twistRate * dt;

    // Each ramp start r adds q per segment past it. Segment 16 gets 2q+1q = 3q, and from segment
    // 22 on the sum is (8i−140)q, so segment 40 gets 180q.
    float twist[kCentreSegments] = {};
    const float q = -0.017453292f * scene.twistAngle;
    for (int r = kRearStart; r < kRearStart + kRampSegments; ++r)
        for (int i = r; i < kCentreSegments; ++i)
            twist[i] += static_cast<float>(i - r + 1) * q;
    // With twist[40] = 180q, this works out to −180 times twistAngle in degrees.
    scene.tailPitchDegrees = twist[40] * 57.295776f;

    for (int i = kRearStart; i < kCentreSegments; ++i)
        Turn(u[i], s[i], -twist[i]);

    // Point 0 stays put; each later point steps back from the one before it by that segment's
    // length along the tilted tangent.
    for (int k = 1; k < kCentrelinePoints; ++k)
        scene.centreline[k] = scene.centreline[k - 1] - scene.centreSegmentLengths[k - 1] * t[k - 1];
    for (int i = 0; i < kCentreSegments; ++i) {
        scene.centreTangents[i] = t[i];
        scene.centreSides[i] = s[i];
        scene.centreUps[i] = u[i];
    }

    SkinHalf(scene.sheetVertsRight, scene.sheetSegmentRight, scene.sheetLocalRight, scene.sheetNormalLocalRight, scene);
    SkinHalf(scene.sheetVertsLeft, scene.sheetSegmentLeft, scene.sheetLocalLeft, scene.sheetNormalLocalLeft, scene);
}
