// Stage 11, first half: each side fin's inner angle is driven toward spread
// or rest, its outer part trails as a dragged point mass, and a fin at rest
// locks folded until released.
#include <algorithm>
#include <cmath>

#include "sim/stages.h"

namespace {

constexpr float kRestAngle = 0.15707964f;   // 9 degrees
constexpr float kSpreadAngle = 1.7278759f;  // 99 degrees
constexpr float kTenthDegree = 0.0017453292f;
constexpr int kRootRing = 14;

// Bundles references into one fin's scene fields, so MoveFin writes its results straight back into
// SceneState; side is held by value.
struct Fin {
    float& angle;
    float& rate;
    float& outerAngle;
    Vec3& tip;
    Vec3& tipVelocity;
    int32_t& folded;
    float* foldedPose;
    int32_t spread;
    int32_t unfold;
    const SheetVertex* half;
    Vec3 side;  // the fin's own side axis
};

void MoveFin(Fin fin, const Vec3& backward, bool firstStep, float dt)
{
    // Direction at angle t in the plane of backward and the fin's side: 0 points straight back and
    // 90 degrees points straight out.
    auto direction = [&](float t) { return std::cos(t) * backward + std::sin(t) * fin.side; };

    const Vec3 root = At(fin.half, kRootRing, 9);
    float a = fin.angle;
    // The elbow uses the angle from before this step's update.
    const Vec3 elbow = root + 2.0f * direction(a);

    const float target = fin.spread ? kSpreadAngle : kRestAngle;
    const float stiffness = fin.spread ? 20.0f : 5.5f;
    // Damped spring toward 99 degrees with stiffness 20 when spread, or toward 9 degrees with 5.5
    // at rest, damping 4; the angle then moves with the new rate.
    fin.rate += (stiffness * (target - a) - 4.0f * fin.rate) * dt;
    a += fin.rate * dt;

    // The outer part's rest direction is the inner angle less 9 degrees, so at rest it points
    // straight back.
    const Vec3 anchor = elbow + 2.0f * direction(a - kRestAngle);
    // On the first step the tip starts at rest on its anchor.
    if (firstStep) {
        fin.tip = anchor;
        fin.tipVelocity = {0.0f, 0.0f, 0.0f};
    }

    // Water drags a folded-back fin hard and a spread one lightly.
    float drag = (28.75f / (0.36651915f * 0.36651915f)) * (a - 0.5235988f) * (a - 0.5235988f) + 1.25f;
    // Below 30 degrees, drag is a parabola: 1.25 at 30 degrees and 28.75 + 1.25 = 30 at the 9
    // degree rest angle, 21 degrees lower. Above 30 degrees it stays at 1.25.
    if (a > 0.5235988f)
        drag = 1.25f;
    const Vec3 v = fin.tipVelocity;
    const float speed = Length(v);
    // Quadratic drag is skipped for a nearly still tip.
    const Vec3 quadratic = speed >= 0.001f ? speed * v : Vec3(0.0f, 0.0f, 0.0f);
    const Vec3 force = 60.0f * (anchor - fin.tip) - drag * v - quadratic;
    fin.tipVelocity += force * dt;
    fin.tip += fin.tipVelocity * dt;
    // The tip is then held at a fixed distance from the root.
    fin.tip = root + 3.9815848f * Unit(fin.tip - root);

    const Vec3 e = Unit(fin.tip - elbow);
    const float across = std::clamp(Dot(e, fin.side), -1.0f, 1.0f);
    // asin alone covers only 90 degrees either way; when the outer part points forward, the angle
    // is taken as 180 degrees minus it.
    float b = Dot(e, backward) > 0.0f ? std::asin(across) : kPi - std::asin(across);

    // A folded fin ignores this step's motion, restores its stored pose and rebuilds the tip at
    // rest.
    if (fin.folded) {
        a = fin.foldedPose[0];
        b = fin.foldedPose[1];
        fin.tip = root + 2.0f * direction(a) + 2.0f * direction(b);
        fin.tipVelocity = {0.0f, 0.0f, 0.0f};
    }
    // The outer angle may not fold inward beyond 0.7 times the inner angle's spread past rest; at
    // rest that floor is 0.
    if (b < -0.7f * (a - kRestAngle))
        b = -0.7f * (a - kRestAngle);
    // The fin locks once both angles are within 0.1 degree of rest, snapping to the rest pose; the
    // unfold flag releases it, in the same step if already set.
    if (!fin.folded && a < kRestAngle + kTenthDegree && b < kTenthDegree) {
        fin.folded = 1;
        a = kRestAngle;
        b = 0.0f;
        fin.foldedPose[0] = kRestAngle;
        fin.foldedPose[1] = 0.0f;
    }
    if (fin.folded && fin.unfold)
        fin.folded = 0;

    fin.angle = a;
    fin.outerAngle = b;
}

}  // namespace

void MoveSideFins(SceneState& scene, StepLocals& locals)
{
    const SheetVertex* right = scene.sheetVertsRight;
    const SheetVertex* left = scene.sheetVertsLeft;

    // Axes come from rings 14 and 15 at column 9, midway between the halves; across uses column
    // 10, and up runs from column 18 to column 0 on the left half.
    const Vec3 front = (At(right, 14, 9) + At(left, 14, 9)) * 0.5f;
    const Vec3 back = (At(right, 15, 9) + At(left, 15, 9)) * 0.5f;
    locals.finBackward = Unit(back - front);
    locals.finRight = Unit(At(right, 14, 10) - At(left, 14, 10));
    locals.finUp = Unit(At(left, 14, 0) - At(left, 14, 18));

    const bool firstStep = scene.firstStep != 0;
    const float dt = scene.stepSeconds;
    MoveFin({scene.leftFinAngle, scene.leftFinRate, scene.leftFinOuterAngle, scene.leftFinTip, scene.leftFinTipVelocity,
             scene.leftFinFolded, scene.leftFinFoldedPose, scene.leftFinSpread, scene.leftFinUnfold, left,
             -locals.finRight},
            locals.finBackward, firstStep, dt);
    MoveFin({scene.rightFinAngle, scene.rightFinRate, scene.rightFinOuterAngle, scene.rightFinTip,
             scene.rightFinTipVelocity, scene.rightFinFolded, scene.rightFinFoldedPose, scene.rightFinSpread,
             scene.rightFinUnfold, right, locals.finRight},
            locals.finBackward, firstStep, dt);
}
