// Stage 3: pointer motion and mouse buttons decide whether the user is
// interacting, and give the pointer speed and swerve that steer and roll.
#include "sim/pointer_input.h"
#include "sim/stages.h"

namespace {

// How long a released button, or a pointer that has gone quiet, keeps counting as interaction.
constexpr float kLingerSeconds = 5.0f;

// The button linger: recent for 5 s after release; before the first press
// clock and limit are 0, so it is never recent.
void TrackButton(int32_t down, int32_t& recent, float& clock, float& limit, float dt)
{
    // Holding the button restarts the linger at zero and arms it for 5 s; recent stays 0 while
    // held because the caller already counts the held button itself.
    if (down) {
        recent = 0;
        clock = 0.0f;
        limit = kLingerSeconds;
        return;
    }
    // The clock is checked before it advances, so at the 1/60 s step a release stays recent for
    // about 300 steps; on expiry the clock jumps past the limit so it stays expired.
    if (clock < limit) {
        recent = 1;
    } else {
        recent = 0;
        clock = kLingerSeconds + 1.0f;
        limit = kLingerSeconds;
    }
    clock += dt;
}

}  // namespace

void ReadPointerActivity(SceneState& scene, StepLocals& locals)
{
    PointerInput& pointer = CurrentPointerInput();
    const float dt = scene.stepSeconds;

    const int32_t x0 = scene.cursorX;
    const int32_t y0 = scene.cursorY;
    int readX = 0, readY = 0;
    pointer.ReadCursor(&readX, &readY);
    scene.cursorX = readX;
    scene.cursorY = readY;

    // Speed is in pixels per second and clamped: a 30 px jump in one 1/60 s step is 1800 px/s and
    // is held at 1500.
    scene.cursorSpeedX = static_cast<float>(scene.cursorX - x0) / dt;
    scene.cursorDeltaX = scene.cursorX - x0;
    if (scene.cursorSpeedX > 1500.0f)
        scene.cursorSpeedX = 1500.0f;
    if (scene.cursorSpeedX < -1500.0f)
        scene.cursorSpeedX = -1500.0f;
    scene.cursorDeltaY = scene.cursorY - y0;

    // A step where either coordinate stayed put counts as quiet, even if the
    // other one moved.
    const bool moved = scene.cursorDeltaX != 0 || scene.cursorDeltaY != 0;
    const bool quiet = scene.cursorDeltaX == 0 || scene.cursorDeltaY == 0;
    // Activation needs more than 10 moving steps counted while inactive; the count is cleared only
    // once active, so the steps need not be consecutive.
    if (!scene.mouseActive) {
        scene.mouseQuietCount = 0;
        if (moved)
            scene.mouseMoveCount += 1;
        if (scene.mouseMoveCount > 10)
            scene.mouseActive = 1;
    }
    // This block also runs in the step where activation happened. More than 10 quiet steps,
    // counted over the whole active spell, switch to cooling, which counts as interaction for 5 s
    // more.
    if (scene.mouseActive) {
        scene.mouseMoveCount = 0;
        scene.mouseCooling = 0;
        scene.mouseCoolClock = 0.0f;
        scene.mouseCoolLimit = 0.0f;
        if (quiet)
            scene.mouseQuietCount += 1;
        if (scene.mouseQuietCount > 10) {
            scene.mouseActive = 0;
            scene.mouseCooling = 1;
            scene.mouseCoolClock = 0.0f;
            scene.mouseCoolLimit = kLingerSeconds;
        }
    }
    // Cooling can start and advance in the same step; it ends once its clock passes the limit, and
    // activity clears it.
    if (scene.mouseCooling) {
        scene.mouseCoolClock += dt;
        if (scene.mouseCoolClock > scene.mouseCoolLimit) {
            scene.mouseCooling = 0;
            scene.mouseCoolClock = 0.0f;
            scene.mouseCoolLimit = 0.0f;
        }
    }

    TrackButton(scene.rightButtonDown, scene.rightButtonRecent, scene.rightButtonClock, scene.rightButtonLimit, dt);
    TrackButton(scene.leftButtonDown, scene.leftButtonRecent, scene.leftButtonClock, scene.leftButtonLimit, dt);

    scene.userInteracting = (scene.mouseActive || scene.mouseCooling || scene.rightButtonDown ||
                             scene.rightButtonRecent || scene.leftButtonDown || scene.leftButtonRecent)
                                ? 1
                                : 0;
    // A return home overrides all pointer and button activity.
    if (scene.returningHome || scene.returnPending)
        scene.userInteracting = 0;

    scene.prevPointerX = scene.pointerX;
    scene.prevPointerY = scene.pointerY;
    scene.pointerX = readX;
    scene.pointerY = readY;
    scene.prevPointerVelocity = scene.pointerVelocity;
    const int32_t dx = scene.pointerX - scene.prevPointerX;
    const int32_t dy = scene.prevPointerY - scene.pointerY;  // screen y grows downward
    // Velocity is in px/s and acceleration in px/s squared, both with y positive upward.
    scene.pointerVelocity = {static_cast<float>(dx) / dt, static_cast<float>(dy) / dt};
    scene.pointerAcceleration = {(scene.pointerVelocity.x - scene.prevPointerVelocity.x) * (1.0f / dt),
                                 (scene.pointerVelocity.y - scene.prevPointerVelocity.y) * (1.0f / dt)};

    locals.pointerSwerve = 0.0f;
    // Normalising needs a nonzero velocity; a still pointer gives no swerve.
    if (dx != 0 || dy != 0) {
        D3DXVECTOR2 direction;
        D3DXVec2Normalize(&direction, &scene.pointerVelocity);
        // Swerve is the 2D cross of acceleration with the motion direction. Moving right, (1, 0),
        // while accelerating upward by a gives -a; accelerating downward gives +a.
        locals.pointerSwerve = scene.pointerAcceleration.x * direction.y - scene.pointerAcceleration.y * direction.x;
    }

    int width = 0, height = 0;
    pointer.BackBufferSize(&width, &height);
    // The pointer is put back at the back-buffer centre each step and both tracks restart there,
    // so the next step's deltas measure motion away from the centre.
    scene.cursorX = scene.pointerX = width / 2;
    scene.cursorY = scene.pointerY = height / 2;
    pointer.MoveCursor(width / 2, height / 2);
}
