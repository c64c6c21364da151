// Stage 4: steering toward the wander target, the stroke command, and the
// cruise / glide / burst phases that spread the side fins.
#include <cmath>

#include "scene/scene_random.h"
#include "sim/stages.h"

namespace {

constexpr float kStrokeOmega = 8.3775806f;  // one beat every 0.75 s
// The glide wave is this many times slower than the beat: 0.75 s times 3.7 gives 2.775 s per wave,
// and ten of them fill kStrokePeriod.
constexpr float kGlideSlowdown = 3.7f;
// Only the peaks of the slow wave, where its absolute value exceeds this, give a stroke;
// GlideStroke scales the excess by 3, so the largest glide stroke is 3 × 0.15 = 0.45.
constexpr float kGlideDeadBand = 0.85f;
// Both stroke sines repeat after 27.75 s (37 beats, 10 slow glide waves), so
// the clock is kept below it: a float clock counting up for days would lose
// the precision the sines need and finally stop advancing.
constexpr float kStrokePeriod = 27.75f;

// Spread and unfold of both fins are only ever set together in this stage.
void SetFinFlags(SceneState& scene, int32_t value)
{
    scene.leftFinSpread = value;
    scene.rightFinSpread = value;
    scene.leftFinUnfold = value;
    scene.rightFinUnfold = value;
}

void ClearBurstState(SceneState& scene)
{
    scene.burstWaiting = 0;
    scene.burstWaitClock = 0.0f;
    scene.burstWaitLimit = 0.0f;
    scene.bursting = 0;
    scene.burstClock = 0.0f;
    scene.burstLimit = 0.0f;
}

void EndGlideAndCruise(SceneState& scene, float cruiseLimit)
{
    scene.gliding = 0;
    scene.cruiseEnabled = 1;
    scene.cruiseClock = 0.0f;
    scene.cruiseLimit = cruiseLimit;
}

// The burst clocks run only while gliding. The stroke clock starts only once drawFadeClock passes
// 1.5, so until then the beat sine stays at its starting phase.
void AdvanceClocks(SceneState& scene, float dt)
{
    if (scene.cruiseEnabled)
        scene.cruiseClock += dt;
    if (scene.gliding) {
        scene.glideClock += dt;
        if (scene.burstWaiting)
            scene.burstWaitClock += dt;
        if (scene.bursting)
            scene.burstClock += dt;
    }
    if (scene.drawFadeClock > 1.5f) {
        scene.strokeClock += dt;
        // fmod rather than one subtraction keeps the clock in range even when a step is longer
        // than a whole period.
        if (scene.strokeClock >= kStrokePeriod)
            scene.strokeClock = std::fmod(scene.strokeClock, kStrokePeriod);
    }
}

void Steer(SceneState& scene)
{
    const Vec3 toTarget = scene.wanderTarget - scene.worldPosition;
    const float distance = Length(toTarget);
    // A target exactly on the creature gives no direction rather than NaNs.
    const Vec3 n = distance > 0.0f ? Vec3(toTarget.x / distance, toTarget.y / distance, toTarget.z / distance)
                                   : Vec3(0.0f, 0.0f, 0.0f);
    const float ahead = Dot(n, scene.worldForward);
    scene.turnCommand = Dot(n, scene.worldSide);
    scene.pitchCommand = Dot(n, scene.worldUp);
    // With the target behind, the turn goes to full lock toward the side it leans to; an exact 0
    // becomes -1.
    if (ahead < 0.0f)
        scene.turnCommand = scene.turnCommand > 0.0f ? 1.0f : -1.0f;

    // Example: turnCommand 0.5 gives a beat of amplitude 1.5 × 6 = 9 around an offset of 2.5.
    // Closer than 18 the beat stops and the stroke is 10 × 0.5 = 5; closer than 15 it is just 0.5.
    scene.strokeCommand = (std::fabs(scene.turnCommand) + 1.0f) * 6.0f * std::sin(kStrokeOmega * scene.strokeClock) +
                          5.0f * scene.turnCommand;
    if (distance < 18.0f)
        scene.strokeCommand = 10.0f * scene.turnCommand;
    if (distance < 15.0f)
        scene.strokeCommand = scene.turnCommand;
}

void TryGlide(SceneState& scene)
{
    if (!(scene.cruiseEnabled && scene.cruiseClock > scene.cruiseLimit))
        return;
    // A glide begins only when the sine of the side axis's vertical part is small, meaning the
    // creature is nearly level; otherwise the cruise timer restarts with a 5 s limit.
    if (std::fabs(std::sin(scene.worldSide.y)) < 0.17453292f) {
        scene.cruiseEnabled = 0;
        scene.gliding = 1;
        scene.glideClock = 0.0f;
        scene.glideLimit = 3600.0f;
        scene.burstWaiting = 1;
        scene.burstWaitClock = 0.0f;
        scene.burstWaitLimit = 5.0f * UnitRandom();
        scene.bursting = 0;
        scene.burstClock = 0.0f;
        scene.burstLimit = 0.0f;
        // Values 0 to 14; the seven values 0 and 9 to 14 give no burst, and then the first wait's
        // expiry ends the glide instead of starting a burst.
        scene.burstsLeft = SceneRand() % 15;
        if (scene.burstsLeft > 8)
            scene.burstsLeft = 0;
        if (scene.burstsLeft == 0)
            scene.burstWaitLimit = 4.0f * UnitRandom() + 5.0f;
    } else {
        EndGlideAndCruise(scene, 5.0f);  // banked: try again in 5 s
    }
}

void ApplyHomingOverrides(SceneState& scene)
{
    // This overrides whatever the glide logic set this step, so it must follow TryGlide and the
    // glide-end check and come before the stroke and bursts are chosen.
    if (!(scene.returningHome || scene.returnPending))
        return;
    scene.gliding = 0;
    scene.cruiseEnabled = 1;
    scene.glideClock = 0.0f;
    scene.glideLimit = 0.0f;
    scene.cruiseClock = 0.0f;
    scene.cruiseLimit = 1.0f;
    ClearBurstState(scene);
    if (scene.returningHome)
        SetFinFlags(scene, 0);
    // When both flags are set, the braking of returnPending wins because it is applied last.
    if (scene.returnPending) {
        SetFinFlags(scene, 1);  // brake with both fins spread
        scene.strokeCommand = 0.0f;
    }
}

void GlideStroke(SceneState& scene)
{
    const float wave = std::sin((kStrokeOmega / kGlideSlowdown) * scene.strokeClock);
    // Example: a wave of 0.95 gives 3 × 0.10 = 0.3, while a wave of 0.5 gives no stroke.
    if (wave > kGlideDeadBand)
        scene.strokeCommand = 3.0f * (wave - kGlideDeadBand);
    else if (wave < -kGlideDeadBand)
        scene.strokeCommand = 3.0f * (wave + kGlideDeadBand);
    else
        scene.strokeCommand = 0.0f;
}

void RunBursts(SceneState& scene)
{
    if (scene.gliding && scene.burstWaiting && scene.burstWaitClock > scene.burstWaitLimit) {
        scene.bursting = 1;
        scene.burstWaiting = 0;
        scene.burstClock = 0.0f;
        scene.burstLimit = 1.25f * UnitRandom() + 0.25f;
        // burstsLeft counts the bursts still allowed after this one. At 0, the burst that was just
        // started is cleared again, and a glideLimit of 0 ends the glide at the next step's check.
        if (scene.burstsLeft < 1) {
            scene.glideLimit = 0.0f;  // no burst left: the glide ends at the next check
            ClearBurstState(scene);
        }
        scene.burstsLeft -= 1;
    }
    if (scene.gliding && scene.bursting)
        SetFinFlags(scene, 1);
    // When the burst's time runs out, the fins fold and a new wait begins.
    if (scene.gliding && scene.bursting && scene.burstClock > scene.burstLimit) {
        scene.burstWaiting = 1;
        scene.bursting = 0;
        scene.burstWaitClock = 0.0f;
        scene.burstWaitLimit = 3.0f * UnitRandom() + 0.5f;
    }
    if (scene.burstWaiting)
        SetFinFlags(scene, 0);
}

}  // namespace

void RunBehaviour(SceneState& scene)
{
    const float dt = scene.stepSeconds;
    // Sets the limit of the first cruise, the one before any glide.
    if (scene.firstStep)
        scene.cruiseLimit = 10.0f + 10.0f * UnitRandom();

    AdvanceClocks(scene, dt);

    // While the user interacts, no phase logic runs and the stroke follows the cursor alone: a
    // horizontal cursor speed of 250 gives a stroke of 2.5.
    if (!scene.userInteracting) {
        Steer(scene);
        TryGlide(scene);
        // Checked after TryGlide, so a glide that began this step, with its clock at 0, cannot end
        // in the same step.
        if (scene.gliding && scene.glideClock > scene.glideLimit)
            EndGlideAndCruise(scene, 5.0f);
        ApplyHomingOverrides(scene);
        if (scene.gliding)
            GlideStroke(scene);
        RunBursts(scene);
    } else {
        scene.strokeCommand = scene.cursorSpeedX / 100.0f;
    }
}
