// The creature's body: two mirror halves of 55 rings x 19 columns, shaped by
// a height and a width profile, with a forked tail. Built once at setup,
// bound to the centreline segments, then placed on the skeleton.
#pragma once

#include "scene/scene_state.h"

// One key of a profile: value y at depth x, with the Hermite tangent (tx, ty).
struct ProfileKey {
    float x;
    float y;
    float tx;
    float ty;
};

// Four keys joined by three cubic Hermite segments.
struct Profile {
    ProfileKey keys[4];
};

// Height above the centreline; below it the body is kBottomDepthRatio times as deep.
inline constexpr float kBottomDepthRatio = 0.7f;
inline constexpr Profile heightProfile{
    {{0.0f, 0.0f, 0.0f, 4.0f}, {9.0f, 3.0f, 13.0f, 0.0f}, {21.0f, 0.96f, 4.0f, 0.0f}, {25.0f, 3.45f, 5.0f, 2.0f}}};

// Half width of the body.
inline constexpr Profile widthProfile{
    {{0.0f, 0.0f, 0.0f, 4.0f}, {9.0f, 1.5f, 13.0f, 0.0f}, {21.0f, 0.3f, 5.0f, -0.5f}, {25.0f, 0.0f, 7.0f, 0.0f}}};

// Depth of each ring behind the nose tip: finer at the nose and at the fork.
inline constexpr float kRingDepths[kSheetRings] = {
    0.0f,  0.05f,  0.1f,  0.2f,   0.3f,  0.5f,   1.0f,  1.5f,  2.0f,  2.5f,  3.0f,  3.5f,  4.0f,  4.5f,
    5.0f,  6.0f,   7.0f,  8.0f,   8.5f,  9.0f,   9.5f,  10.0f, 10.5f, 11.0f, 11.5f, 12.0f, 12.5f, 13.0f,
    13.5f, 14.0f,  14.5f, 15.0f,  15.5f, 16.0f,  16.5f, 17.0f, 17.5f, 18.0f, 18.5f, 19.0f, 19.5f, 20.0f,
    20.5f, 20.75f, 21.0f, 21.25f, 21.5f, 21.75f, 22.0f, 22.5f, 23.0f, 23.5f, 24.0f, 24.5f, 25.0f};

// Rest positions of both halves; only needed while the scene is set up.
struct BodyRestShape {
    Vec3 right[kSheetVertexCount];
    Vec3 left[kSheetVertexCount];
};

// y on the segment from k0 to k1 where x(s) = X, found by bisection on s.
// X outside [k0.x, k1.x] gives the value at the nearer end instead of looping.
float EvalHermiteAtX(const ProfileKey& k0, const ProfileKey& k1, float X);

// The profile's value at depth d (0 to 25).
float EvalProfile(const Profile& profile, float d);

// The width profile at depth d; a negative width is reported with the
// "wid < 0" message and still returned as computed.
float EvalWidthProfile(const Profile& profile, float d);

// First centreline segment s with centreline[s].z >= z >= centreline[s + 1].z.
// A z outside the centreline gets the end segment on its side.
int FindCentreSegment(const Vec3 (&centreline)[kCentrelinePoints], float z);

// Rest positions with the nose tip at the origin, the tail fork, the rest
// normals of both halves and both triangle lists.
void BuildBodySurface(SceneState& state, BodyRestShape& rest);

// Binds every vertex to its centreline segment; the centreline must have the
// nose tip at the origin and lie along -z.
void BindBodySurface(SceneState& state, const BodyRestShape& rest);

// Writes positions and normals of both halves from the binding and the
// current centreline frames; u and v are left alone.
void PlaceBodySurface(SceneState& state);
