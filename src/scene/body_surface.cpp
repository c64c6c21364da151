/*
 * Builds the creature's two-sided body mesh once and then moves it with the skeleton.
 * BuildBodySurface lays out unit half-rings, scales them by the height and width profiles, forks
 * the tail, and works out rest normals and triangle lists. BindBodySurface ties each vertex to a
 * centreline segment by its depth, and PlaceBodySurface maps the stored locals through the current
 * segment frames. Profile values come from a bisection on cubic Hermite segments.
 */
#include "scene/body_surface.h"

#include <cmath>
#include <initializer_list>

#include "scene/scene_messages.h"

namespace {

// Column c sits at c times this angle from straight up, so column 0 is the top edge and column 9
// points straight out to the side.
constexpr float kColumnAngleStep = 0.17453292f;  // 10 degrees
constexpr float kForkStartDepth = 20.0f;

int VertexIndex(int ring, int column)
{
    return kSheetColumns * ring + column;
}

// The cubic a3 s^3 + a2 s^2 + a1 s + a0, evaluated wide and rounded once.
float EvalCubic(float a3, float a2, float a1, float a0, float s)
{
    double t = s;
    return static_cast<float>(a3 * t * t * t + a2 * t * t + a1 * t + a0);
}

void BuildRings(BodyRestShape& rest)
{
    for (int r = 0; r < kSheetRings; ++r) {
        for (int c = 0; c < kSheetColumns; ++c) {
            float theta = static_cast<float>(c) * kColumnAngleStep;
            float across = std::sin(theta);
            float up = std::cos(theta);
            // Both halves share y and z, and the left half is the right one mirrored in x. Ring
            // depth becomes negative z, so the nose ring lies at z 0.
            rest.right[VertexIndex(r, c)] = {across, up, -kRingDepths[r]};
            rest.left[VertexIndex(r, c)] = {-across, up, -kRingDepths[r]};
        }
    }
}

void ApplyProfiles(BodyRestShape& rest)
{
    for (int r = 0; r < kSheetRings; ++r) {
        float height = EvalProfile(heightProfile, kRingDepths[r]);
        for (Vec3* half : {rest.right, rest.left}) {
            for (int c = 0; c < kSheetColumns; ++c) {
                Vec3& p = half[VertexIndex(r, c)];
                // Points above the centreline stretch by the height profile and points below by
                // 0.7 of it, so the belly is shallower than the back.
                p.y = p.y > 0.0f ? p.y * height : p.y * (kBottomDepthRatio * height);
            }
        }
        float width = EvalWidthProfile(widthProfile, kRingDepths[r]);
        for (Vec3* half : {rest.right, rest.left}) {
            for (int c = 0; c < kSheetColumns; ++c)
                half[VertexIndex(r, c)].x *= width;
        }
    }
}

// Pulls the middle of the tail forward while its top and bottom edges keep
// their depth, which gives the tail fin its fork.
void ForkTail(BodyRestShape& rest)
{
    const int lastRing = kSheetRings - 1;
    float yTop = rest.left[VertexIndex(lastRing, 0)].y;
    float yMid = rest.left[VertexIndex(lastRing, kSheetColumns / 2)].y;
    float yBot = rest.left[VertexIndex(lastRing, kSheetColumns - 1)].y;
    for (int i = 0; i < kSheetVertexCount; ++i) {
        float depth = -rest.left[i].z;
        if (depth < kForkStartDepth)
            continue;
        float y = rest.left[i].y;
        // f is 0 on the top and bottom edges and 1 at the middle column, measured against the tail
        // ring's own heights.
        float f = y >= 0.0f ? (yTop - y) / (yTop - yMid) : (y - yBot) / (yMid - yBot);
        // Only depths beyond 20 move, by up to a tenth of their distance past 20. A middle vertex
        // at depth 25 goes to 20 + 5 * 0.9 = 24.5, while the edges stay at 25.
        float newDepth = kForkStartDepth + (depth - kForkStartDepth) * (5.0f - 0.5f * f) / 5.0f;
        rest.left[i].z = -newDepth;
        rest.right[i].z = -newDepth;
    }
}

void BuildRestNormals(SceneState& state, const BodyRestShape& rest)
{
    const Vec3* p = rest.left;
    for (int r = 0; r < kSheetRings; ++r) {
        for (int c = 0; c < kSheetColumns; ++c) {
            Vec3 normal;
            // The nose ring faces forward and the last ring faces out along the left half's -x.
            // Every other ring takes its normal from the neighbouring rings and columns.
            if (r == 0) {
                normal = {0.0f, 0.0f, 1.0f};
            } else if (r == kSheetRings - 1) {
                normal = {-1.0f, 0.0f, 0.0f};
            } else {
                Vec3 along = p[VertexIndex(r - 1, c)] - p[VertexIndex(r + 1, c)];
                if (c == 0) {
                    // On the top and bottom edges, the normal is along turned a quarter turn in
                    // the yz plane, pointing up on the top edge and down on the bottom one.
                    normal = Normalize({0.0f, along.z, -along.y});
                } else if (c == kSheetColumns - 1) {
                    normal = Normalize({0.0f, -along.z, along.y});
                } else {
                    Vec3 around = p[VertexIndex(r, c - 1)] - p[VertexIndex(r, c + 1)];
                    normal = -Normalize(Cross(around, along));
                }
            }
            int i = VertexIndex(r, c);
            state.sheetNormalLocalLeft[i] = normal;
            state.sheetNormalLocalRight[i] = {-normal.x, normal.y, normal.z};
        }
    }
}

// The halves face opposite ways, so their windings are opposite too.
void BuildIndexLists(SceneState& state)
{
    int n = 0;
    for (int r = 0; r < kSheetRings - 1; ++r) {
        for (int c = 0; c < kSheetColumns - 1; ++c) {
            auto i = static_cast<uint16_t>(VertexIndex(r, c));
            // Each quad between ring r and ring r+1 becomes two triangles. When rings hold 19
            // columns, the offsets 19 and 20 reach the same column and the next column one ring
            // deeper.
            const uint16_t right[6] = {i, uint16_t(i + 1), uint16_t(i + 20), i, uint16_t(i + 20), uint16_t(i + 19)};
            const uint16_t left[6] = {i, uint16_t(i + 20), uint16_t(i + 1), i, uint16_t(i + 19), uint16_t(i + 20)};
            for (int k = 0; k < 6; ++k, ++n) {
                state.sheetIndicesRight[n] = right[k];
                state.sheetIndicesLeft[n] = left[k];
            }
        }
    }
}

void PlaceHalf(const SceneState& state, const int32_t* segments, const Vec3* locals, const Vec3* normals,
               SheetVertex* vertices)
{
    for (int i = 0; i < kSheetVertexCount; ++i) {
        // Each vertex is carried by its bound segment's frame: local x goes along side, y along up
        // and z along tangent, added to the segment's first centreline point. Normals get the same
        // rotation without the offset.
        int s = segments[i];
        const Vec3& side = state.centreSides[s];
        const Vec3& up = state.centreUps[s];
        const Vec3& tangent = state.centreTangents[s];
        const Vec3& l = locals[i];
        const Vec3& n = normals[i];
        vertices[i].position = state.centreline[s] + l.x * side + l.y * up + l.z * tangent;
        vertices[i].normal = n.x * side + n.y * up + n.z * tangent;
    }
}

}  // namespace

float EvalHermiteAtX(const ProfileKey& k0, const ProfileKey& k1, float X)
{
    // a3 and a2 are the top coefficients of x(s), whose linear and constant terms are k0.tx and
    // k0.x. For heightProfile's first segment, x(s) = -5s^3 + 14s^2, so X = 2.875 is hit at the
    // first guess s = 0.5. There y(s) = -2s^3 + s^2 + 4s gives 2.0.
    float a3 = 2.0f * k0.x - 2.0f * k1.x + k0.tx + k1.tx;
    float a2 = -3.0f * k0.x + 3.0f * k1.x - 2.0f * k0.tx - k1.tx;
    float lo = 0.0f;
    float hi = 1.0f;
    float s = (lo + hi) * 0.5f;
    for (;;) {
        float x = EvalCubic(a3, a2, k0.tx, k0.x, s);
        if (std::fabs(x - X) < 0.001f)
            break;
        if (x >= X) {
            hi = s;
        } else {
            lo = s;
        }
        float next = (lo + hi) * 0.5f;
        // Only an X outside the segment gets here: s can shrink no further.
        if (next == lo || next == hi)
            break;
        s = next;
    }
    float b3 = 2.0f * k0.y - 2.0f * k1.y + k0.ty + k1.ty;
    float b2 = -3.0f * k0.y + 3.0f * k1.y - 2.0f * k0.ty - k1.ty;
    float y = EvalCubic(b3, b2, k0.ty, k0.y, s);
    // The bisection stops near the ends, so pin the keys themselves exactly.
    if (X == k0.x)
        y = k0.y;
    if (X == k1.x)
        y = k1.y;
    return y;
}

float EvalProfile(const Profile& profile, float d)
{
    const ProfileKey* k = profile.keys;
    // Keys are taken as rising in x: a depth up to key 1 uses the first segment, up to key 2 the
    // second, and anything deeper the third.
    if (d <= k[1].x)
        return EvalHermiteAtX(k[0], k[1], d);
    if (d <= k[2].x)
        return EvalHermiteAtX(k[1], k[2], d);
    return EvalHermiteAtX(k[2], k[3], d);
}

float EvalWidthProfile(const Profile& profile, float d)
{
    float width = EvalProfile(profile, d);
    if (width < 0.0f)
        ShowSceneMessage("wid < 0", kSetupMessageCaption);
    return width;
}

int FindCentreSegment(const Vec3 (&centreline)[kCentrelinePoints], float z)
{
    // The centreline runs nose first with z falling, so a z in front of the first point takes
    // segment 0, and a z on a shared point takes the earlier segment.
    if (z > centreline[0].z)
        return 0;
    for (int s = 0; s < kCentreSegments; ++s) {
        if (centreline[s].z >= z && z >= centreline[s + 1].z)
            return s;
    }
    return kCentreSegments - 1;
}

void BuildBodySurface(SceneState& state, BodyRestShape& rest)
{
    // The order matters: the profiles scale the unit rings, the fork reads the profiled tail ring,
    // and the normals are taken from the finished left half.
    BuildRings(rest);
    ApplyProfiles(rest);
    ForkTail(rest);
    BuildRestNormals(state, rest);
    BuildIndexLists(state);
}

void BindBodySurface(SceneState& state, const BodyRestShape& rest)
{
    for (int i = 0; i < kSheetVertexCount; ++i) {
        int s = FindCentreSegment(state.centreline, rest.left[i].z);
        state.sheetSegmentLeft[i] = s;
        state.sheetSegmentRight[i] = s;
        // Locals are plain world offsets from the segment's first point. They read as frame
        // coordinates because, for the straight rest centreline, the segment frames are the x, y
        // and z axes.
        state.sheetLocalLeft[i] = rest.left[i] - state.centreline[s];
        state.sheetLocalRight[i] = rest.right[i] - state.centreline[s];
    }
}

void PlaceBodySurface(SceneState& state)
{
    PlaceHalf(state, state.sheetSegmentRight, state.sheetLocalRight, state.sheetNormalLocalRight,
              state.sheetVertsRight);
    PlaceHalf(state, state.sheetSegmentLeft, state.sheetLocalLeft, state.sheetNormalLocalLeft, state.sheetVertsLeft);
}
