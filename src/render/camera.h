// The camera: a follow point that trails the creature, a director that cuts
// between telephoto and wide shots, and the frame's view and projection.
// Pure computation on SceneState; the drawing sets the matrices on the device.
#pragma once

#include "platform/d3dx9/d3dx9_math.h"

struct SceneState;

struct CameraMatrices {
    D3DXMATRIX view;
    D3DXMATRIX projection;
    D3DXMATRIX viewRotation;  // the view without its translation row
};

// Advances followPoint, followVelocity and followSpeed in 32 sub-steps.
void UpdateFollowPoint(SceneState& scene);

// The first draw's values: the first telephoto shot, then the colour's first
// hue. frameFov is 0 only before the first draw, so it marks whether this ran.
void InitFirstDraw(SceneState& scene);

// Fixes this frame's eye and field of view, then may cut for the next frame.
// Returns the eye this frame shows.
D3DXVECTOR3 DirectCamera(SceneState& scene);

// View from the given eye toward followPoint, projection with frameFov and
// the back buffer's aspect.
CameraMatrices BuildCameraMatrices(const SceneState& scene, const D3DXVECTOR3& eye, unsigned backBufferWidth,
                                   unsigned backBufferHeight);
