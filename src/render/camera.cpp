/*
 * Drives the camera over SceneState. UpdateFollowPoint moves a spring-damped point toward the
 * creature. DirectCamera advances the shot timer and cuts between telephoto shots (shotKind 0) and
 * wide shots (shotKind 1). BuildCameraMatrices turns the eye, the follow point and frameFov into
 * view and projection matrices. InitFirstDraw runs only while frameFov is 0. DirectCamera returns
 * the eye from before any cut, so a new shot shows from the next frame on.
 */
#include "render/camera.h"

#include <cmath>

#include "render/creature_colour.h"
#include "scene/scene_random.h"
#include "scene/scene_state.h"

namespace {

// Degrees to radians (pi / 180).
constexpr double kDegrees = 0.017453292;

// The wide shot lasts 4 to 6 s, with a field of view of 25 to 45 degrees, and the eye stands on
// one of four sides of the follow point. Example: follow (10, y, 30) meets only the first rule, so
// the eye goes to (10, y, -100).
void CutToWideShot(SceneState& scene, const Vec3& follow)
{
    const float x = follow.x, z = follow.z;
    scene.shotKind = 1;
    scene.shotTimer = 0.0f;
    scene.shotDuration = static_cast<float>(4.0 + 2.0 * SceneUnitRandom());
    // Later rules override earlier ones.
    if (x / 2.0f < z && -x / 2.0f < z) {
        scene.cameraEye.x = x;
        scene.cameraEye.z = -100.0f;
    }
    if (x / 2.0f > z && -x / 2.0f > z) {
        scene.cameraEye.x = x;
        scene.cameraEye.z = 100.0f;
    }
    // On the boundary lines more than one rule holds, and the later one wins. Example: at x = 0, z
    // = 0 the third and fourth rules both hold, and the eye ends at (50, y, 0).
    if (x / 2.0f >= z && -x / 2.0f <= z) {
        scene.cameraEye.x = -50.0f;
        scene.cameraEye.z = z;
    }
    if (x / 2.0f <= z && -x / 2.0f >= z) {
        scene.cameraEye.x = 50.0f;
        scene.cameraEye.z = z;
    }
    scene.cameraEye.y = follow.y;
    scene.shotFov = static_cast<float>(0.43633232 + 20.0 * SceneUnitRandom() * kDegrees);
}

// The telephoto shot lasts 8 to 12 s with a field of view of 7 to 12 degrees. The eye stands 100
// units from the follow point, level with it. Example: follow (20, y, 0) gives fromA (-30, 0, 0)
// and fromB (70, 0, 0); fromB is longer, so dir is (1, 0, 0) and the eye goes to (-80, y, 0).
void CutToTelephotoShot(SceneState& scene, const Vec3& follow)
{
    const float x = follow.x, y = follow.y, z = follow.z;
    scene.shotKind = 0;
    scene.shotTimer = 0.0f;
    scene.shotDuration = static_cast<float>(8.0 + 4.0 * SceneUnitRandom());
    scene.shotFov = static_cast<float>((7.0 + 5.0 * SceneUnitRandom()) * kDegrees);

    // The eye stands on the side of the farther pole; a tie takes (-50, 0, 0).
    const Vec3 level(x, 0.0f, z);
    const Vec3 fromA = level - Vec3(50.0f, 0.0f, 0.0f);
    const Vec3 fromB = level - Vec3(-50.0f, 0.0f, 0.0f);
    Vec3 dir = Length(fromA) > Length(fromB) ? fromA : fromB;
    D3DXVec3Normalize(&dir, &dir);
    scene.cameraEye = {x - 100.0f * dir.x, y, z - 100.0f * dir.z};

    // SceneRand is drawn before the height test, so the random sequence advances on every
    // telephoto cut. Four times in ten, and only when the follow point is below 20, the shot
    // becomes a high view at 125 with an 8-degree field, shifted 70 in x and 20 in z toward the
    // origin.
    if (SceneRand() % 10 < 4 && y < 20.0f) {
        scene.cameraEye.x = x < 0.0f ? x + 70.0f : x - 70.0f;
        scene.cameraEye.z = z < 0.0f ? z + 20.0f : z - 20.0f;
        scene.cameraEye.y = 125.0f;
        scene.shotFov = 0.13962634f;
    }
}

}  // namespace

// Takes 32 explicit Euler sub-steps. The target slides linearly from prevWorldPosition to
// worldPosition across the step. The pull along the current direction of travel (8000) far
// outweighs the plain spring (10), and damping is 3000. Below a speed of 0.001 the direction is
// undefined, so only the spring acts.
void UpdateFollowPoint(SceneState& scene)
{
    const float h = scene.stepSeconds / 32.0f;
    for (int i = 0; i < 32; ++i) {
        const float t = static_cast<float>(i + 1) / 32.0f;
        const Vec3 target = t * scene.worldPosition + (1.0f - t) * scene.prevWorldPosition;
        const Vec3 d = target - scene.followPoint;
        Vec3 along(0.0f, 0.0f, 0.0f);
        if (scene.followSpeed > 0.001f) {
            Vec3 u;
            D3DXVec3Normalize(&u, &scene.followVelocity);
            along = Dot(d, u) * u;
        }
        const Vec3 acceleration = 10.0f * d + 8000.0f * along - 3000.0f * scene.followVelocity;
        scene.followVelocity += acceleration * h;
        scene.followPoint += scene.followVelocity * h;
        scene.followSpeed = Length(scene.followVelocity);
    }
}

// The eye's height is 30 plus or minus 70, so -40 to 100. It sits at radius 120 at an angle of 0
// to 180 degrees, so z is never negative. The first shot lasts 13 to 17 s. frameFov is copied from
// shotFov, so a zero shotFov would make this run again on the next draw.
void InitFirstDraw(SceneState& scene)
{
    if (scene.frameFov != 0.0f)
        return;
    scene.frameFov = scene.shotFov;
    scene.shotDuration = static_cast<float>(13.0 + 4.0 * SceneUnitRandom());
    scene.cameraEye.y = static_cast<float>(30.0 + 70.0 * (2.0 * SceneUnitRandom() - 1.0));
    const double a = 180.0 * SceneUnitRandom() * kDegrees;
    scene.cameraEye.x = static_cast<float>(120.0 * std::cos(a));
    scene.cameraEye.z = static_cast<float>(120.0 * std::sin(a));
    InitColourOnFirstDraw(scene);
}

D3DXVECTOR3 DirectCamera(SceneState& scene)
{
    const Vec3 eye = scene.cameraEye;
    scene.frameFov = scene.shotFov;
    const Vec3 follow = scene.followPoint;

    scene.shotTimer += scene.stepSeconds;
    // While the user interacts, the timer is held 5 s short of the end, so no timed cut happens.
    if (scene.userInteracting)
        scene.shotTimer = scene.shotDuration - 5.0f;
    // Too close, or looking too steeply up or down: cut at once, even while
    // the user interacts.
    if (Length(eye - follow) < 35.0f)
        scene.shotTimer = scene.shotDuration + 1.0f;
    const Vec3 offset = follow - eye;
    const float horizontal = Length(Vec3(offset.x, 0.0f, offset.z));
    const float vertical = std::fabs(follow.y - eye.y);
    // The eye is too nearly above or below the follow point. Example: 10 units across and 40 up
    // gives 10 < 12, so the camera cuts.
    if (horizontal < 0.3f * vertical)
        scene.shotTimer = scene.shotDuration + 1.0f;

    if (scene.shotKind == 0 && scene.shotTimer > scene.shotDuration)
        CutToWideShot(scene, follow);
    else if (scene.shotKind == 1 && scene.shotTimer > scene.shotDuration)
        CutToTelephotoShot(scene, follow);
    return eye;
}

CameraMatrices BuildCameraMatrices(const SceneState& scene, const D3DXVECTOR3& eye, unsigned backBufferWidth,
                                   unsigned backBufferHeight)
{
    CameraMatrices out;
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&out.view, &eye, &scene.followPoint, &up);
    const float aspect = static_cast<float>(backBufferWidth) / static_cast<float>(backBufferHeight);
    D3DXMatrixPerspectiveFovLH(&out.projection, scene.frameFov, aspect, 20.0f, 620.0f);
    // The view with its translation row cleared keeps only the camera's orientation, not the eye's
    // position.
    out.viewRotation = out.view;
    out.viewRotation._41 = 0.0f;
    out.viewRotation._42 = 0.0f;
    out.viewRotation._43 = 0.0f;
    return out;
}
