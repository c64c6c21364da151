/*
 * Tests the body profiles and the body surface sheet. EvalProfile and EvalHermiteAtX are checked
 * at keys, between keys and outside a segment. BuildBodySurface makes two mirrored halves of a
 * grid of 55 rings by 19 columns, and the tests check their normals, winding and quad index lists.
 * BindBodySurface and PlaceBodySurface are checked as a pair: binding assigns each vertex a
 * centreline segment, and placing moves the vertices with the segment frames. The suite builds the
 * surface once and shares it; tests that change state work on a copy.
 */
#include "scene/body_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

namespace {

// Rings run from 0 to 54 and columns from 0 to 18; for example, Index(1, 1) is 20, the far corner
// of the first quad.
int Index(int ring, int column)
{
    return 19 * ring + column;
}

TEST(Profile, ValuesAtKeysAndBetween)
{
    struct Case {
        const char* name;
        const Profile& profile;
        float depth;
        float expected;
        // A zero tolerance selects an exact comparison, which is used only at key depths.
        float tolerance;  // 0: the key value exactly
    };
    const Case cases[] = {
        {"height at nose", heightProfile, 0.0f, 0.0f, 0.0f},
        {"height at widest", heightProfile, 9.0f, 3.0f, 0.0f},
        {"height at narrowest", heightProfile, 21.0f, 0.96f, 0.0f},
        {"height at tail", heightProfile, 25.0f, 3.45f, 0.0f},
        {"width at nose", widthProfile, 0.0f, 0.0f, 0.0f},
        {"width at widest", widthProfile, 9.0f, 1.5f, 0.0f},
        {"width at tail", widthProfile, 25.0f, 0.0f, 0.0f},
        {"height near nose", heightProfile, 0.5f, 0.8065f, 1e-4f},
        {"width near nose", widthProfile, 0.5f, 0.6565f, 1e-4f},
    };
    for (const Case& c : cases) {
        float value = EvalProfile(c.profile, c.depth);
        if (c.tolerance == 0.0f) {
            EXPECT_EQ(value, c.expected) << c.name;
        } else {
            EXPECT_NEAR(value, c.expected, c.tolerance) << c.name;
        }
    }
}

// Tangents equal to the chord make the Hermite segment the straight line
// y = 2x, so the bisection must land on it within its tolerance.
TEST(Profile, BisectionFindsTheDepthOnTheCurve)
{
    // The last two fields of each key are the tangent; here they equal the chord (10, 20) from k0
    // to k1.
    const ProfileKey k0{0.0f, 0.0f, 10.0f, 20.0f};
    const ProfileKey k1{10.0f, 20.0f, 10.0f, 20.0f};
    for (float x : {0.3f, 2.5f, 5.0f, 7.77f, 9.99f})
        EXPECT_NEAR(EvalHermiteAtX(k0, k1, x), 2.0f * x, 0.002f) << x;
}

// Outside the segment no s matches; the search must still end.
TEST(Profile, DepthOutsideTheSegmentEndsAtTheNearerKey)
{
    const ProfileKey& k0 = widthProfile.keys[2];
    const ProfileKey& k1 = widthProfile.keys[3];
    // Depths 10 and 40 lie on either side of the segment, so the results pin to the start and end
    // key values.
    EXPECT_NEAR(EvalHermiteAtX(k0, k1, 10.0f), k0.y, 1e-4f);
    EXPECT_NEAR(EvalHermiteAtX(k0, k1, 40.0f), k1.y, 1e-4f);
    // A NaN depth must neither hang the search nor produce a non-finite value.
    EXPECT_TRUE(std::isfinite(EvalHermiteAtX(k0, k1, std::nanf(""))));
    // A depth past the last key of the height profile gives its tail value.
    EXPECT_NEAR(EvalProfile(heightProfile, 30.0f), 3.45f, 1e-4f);
}

class BodySurface : public ::testing::Test {
protected:
    // The state is built once for every test in the suite; tests only read state and rest, or copy
    // them before changing anything.
    static void SetUpTestSuite()
    {
        state = new SceneState();
        rest = new BodyRestShape();
        BuildBodySurface(*state, *rest);
    }
    static void TearDownTestSuite()
    {
        delete state;
        delete rest;
    }
    static SceneState* state;
    static BodyRestShape* rest;
};
SceneState* BodySurface::state = nullptr;
BodyRestShape* BodySurface::rest = nullptr;

TEST_F(BodySurface, HalvesAreExactMirrors)
{
    for (int i = 0; i < kSheetVertexCount; ++i) {
        // Exact float equality means the right half is the left with x negated, with no separate
        // rounding.
        ASSERT_EQ(rest->right[i].x, -rest->left[i].x) << i;
        ASSERT_EQ(rest->right[i].y, rest->left[i].y) << i;
        ASSERT_EQ(rest->right[i].z, rest->left[i].z) << i;
        const Vec3& nr = state->sheetNormalLocalRight[i];
        const Vec3& nl = state->sheetNormalLocalLeft[i];
        ASSERT_EQ(nr.x, -nl.x) << i;
        ASSERT_EQ(nr.y, nl.y) << i;
        ASSERT_EQ(nr.z, nl.z) << i;
        // The right half never crosses to negative x.
        ASSERT_GE(rest->right[i].x, 0.0f) << i;
    }
}

TEST_F(BodySurface, NoseIsOnePointFacingForward)
{
    for (int c = 0; c < 19; ++c) {
        const Vec3& p = rest->left[Index(0, c)];
        EXPECT_EQ(p.x, 0.0f);
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_EQ(p.z, 0.0f);
        const Vec3& n = state->sheetNormalLocalLeft[Index(0, c)];
        EXPECT_EQ(n.x, 0.0f);
        EXPECT_EQ(n.y, 0.0f);
        EXPECT_EQ(n.z, 1.0f);
        // The last ring's normals point straight sideways: -x on the left and +x on the right.
        EXPECT_EQ(state->sheetNormalLocalLeft[Index(54, c)].x, -1.0f);
        EXPECT_EQ(state->sheetNormalLocalRight[Index(54, c)].x, 1.0f);
    }
}

TEST_F(BodySurface, TailForksInItsMiddle)
{
    // The top and bottom columns of the last ring reach depth 25, while the middle column stops at
    // 24.5, which makes the fork.
    EXPECT_FLOAT_EQ(-rest->left[Index(54, 0)].z, 25.0f);
    EXPECT_FLOAT_EQ(-rest->left[Index(54, 9)].z, 24.5f);
    EXPECT_FLOAT_EQ(-rest->left[Index(54, 18)].z, 25.0f);
    EXPECT_FLOAT_EQ(rest->left[Index(54, 0)].y, 3.45f);
    // The top of the tail matches the height profile's tail value of 3.45.
    EXPECT_FLOAT_EQ(rest->left[Index(54, 18)].y, -2.415f);
    // Ahead of depth 20 every ring keeps its depth.
    for (int r = 0; r <= 41; ++r) {
        for (int c = 0; c < 19; ++c)
            ASSERT_EQ(-rest->left[Index(r, c)].z, kRingDepths[r]) << r << "," << c;
    }
}

// Normals must face away from the centreline, and the triangles of both
// halves must wind the same way around them, or one half shows its inside.
TEST_F(BodySurface, NormalsAndWindingFaceOutward)
{
    for (int r = 1; r < 54; ++r) {
        for (int c = 0; c < 19; ++c) {
            const Vec3& p = rest->left[Index(r, c)];
            const Vec3& n = state->sheetNormalLocalLeft[Index(r, c)];
            // n is tested against the radial vector in the ring's plane (z dropped), so it must
            // point away from the axis.
            EXPECT_GT(Dot(n, Vec3{p.x, p.y, 0.0f}), 0.0f) << r << "," << c;
            EXPECT_NEAR(Length(n), 1.0f, 1e-5f) << r << "," << c;
        }
    }
    struct Half {
        const char* name;
        const uint16_t* indices;
        const Vec3* positions;
        const Vec3* normals;
    };
    const Half halves[] = {{"right", state->sheetIndicesRight, rest->right, state->sheetNormalLocalRight},
                           {"left", state->sheetIndicesLeft, rest->left, state->sheetNormalLocalLeft}};
    for (const Half& h : halves) {
        int facing = 0;
        for (int t = 0; t < kSheetIndexCount / 3; ++t) {
            const uint16_t* v = h.indices + 3 * t;
            Vec3 face = Cross(h.positions[v[1]] - h.positions[v[0]], h.positions[v[2]] - h.positions[v[0]]);
            if (Length(face) < 1e-7f)
                continue;  // the nose ring collapses to a point
            // The sum of the three vertex normals serves as the outward reference for the
            // triangle.
            Vec3 normal = h.normals[v[0]] + h.normals[v[1]] + h.normals[v[2]];
            ASSERT_GT(Dot(face, normal), 0.0f) << h.name << " triangle " << t;
            ++facing;
        }
        // 54 by 18 quads give 1944 triangles; the first ring's 18 quads each lose one triangle to
        // the collapsed nose.
        EXPECT_EQ(facing, 1944 - 18) << h.name;
    }
}

TEST_F(BodySurface, IndexListsCoverEveryQuadOnce)
{
    // The first quad has corners 0, 1, 19 and 20; the two halves list the same triangles in
    // opposite order, which mirrors their winding.
    const uint16_t firstRight[6] = {0, 1, 20, 0, 20, 19};
    const uint16_t firstLeft[6] = {0, 20, 1, 0, 19, 20};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(state->sheetIndicesRight[k], firstRight[k]);
        EXPECT_EQ(state->sheetIndicesLeft[k], firstLeft[k]);
    }
    for (const uint16_t* list : {state->sheetIndicesRight, state->sheetIndicesLeft}) {
        std::set<std::set<int>> quads;
        for (int q = 0; q < kSheetIndexCount / 6; ++q) {
            std::set<int> corners(list + 6 * q, list + 6 * q + 6);
            // Two triangles sharing a diagonal touch exactly four distinct corners.
            ASSERT_EQ(corners.size(), 4u) << q;
            int first = *corners.begin();
            // The lowest corner gives the quad's ring and column, which must be short of the last
            // ring and column.
            int r = first / 19, c = first % 19;
            ASSERT_LT(r, 54);
            ASSERT_LT(c, 18);
            EXPECT_EQ(corners, (std::set<int>{first, first + 1, first + 19, first + 20})) << q;
            quads.insert(corners);
        }
        // The set drops duplicates, so 972 entries means that each quad appears exactly once.
        EXPECT_EQ(quads.size(), 54u * 18u);
    }
}

// Binding then placing on the unmoved centreline must give back the rest shape.
TEST_F(BodySurface, PlacingOnTheRestCentrelineRestoresTheShape)
{
    // Works on a copy so that the shared suite state stays untouched.
    auto placed = std::make_unique<SceneState>(*state);
    for (int k = 0; k < kCentrelinePoints; ++k) {
        // Uneven spacing like the real centreline, nose tip at the origin.
        float z = k == 0 ? 0.0f : -(7.0f + 18.0f * static_cast<float>(k - 1) / 40.0f);
        placed->centreline[k] = {0.0f, 0.0f, z};
    }
    for (int k = 0; k < kCentreSegments; ++k) {
        placed->centreTangents[k] = {0.0f, 0.0f, 1.0f};
        placed->centreUps[k] = {0.0f, 1.0f, 0.0f};
        placed->centreSides[k] = {1.0f, 0.0f, 0.0f};
    }
    BindBodySurface(*placed, *rest);
    PlaceBodySurface(*placed);
    for (int i = 0; i < kSheetVertexCount; ++i) {
        int s = placed->sheetSegmentLeft[i];
        ASSERT_EQ(placed->sheetSegmentRight[i], s);
        // The centreline runs toward negative z, so segment s must bracket the vertex depth.
        ASSERT_GE(placed->centreline[s].z, rest->left[i].z) << i;
        ASSERT_LE(placed->centreline[s + 1].z, rest->left[i].z) << i;
        for (const auto& [vertex, shape] : {std::pair{placed->sheetVertsLeft[i], rest->left[i]},
                                            std::pair{placed->sheetVertsRight[i], rest->right[i]}}) {
            EXPECT_NEAR(vertex.position.x, shape.x, 1e-5f) << i;
            EXPECT_NEAR(vertex.position.y, shape.y, 1e-5f) << i;
            EXPECT_NEAR(vertex.position.z, shape.z, 1e-5f) << i;
            // Placement leaves the texture coordinates at zero.
            EXPECT_EQ(vertex.u, 0.0f);
            EXPECT_EQ(vertex.v, 0.0f);
        }
        EXPECT_EQ(placed->sheetVertsLeft[i].normal, placed->sheetNormalLocalLeft[i]) << i;
    }
}

// Placement follows the segment frames: a quarter turn of every frame about
// the long axis turns the whole body with it.
TEST_F(BodySurface, PlacementFollowsTheSegmentFrames)
{
    auto turned = std::make_unique<SceneState>();
    for (int k = 0; k < kCentrelinePoints; ++k)
        turned->centreline[k] = {0.0f, 0.0f, -25.0f * k / 41.0f};
    BindBodySurface(*turned, *rest);
    for (int k = 0; k < kCentreSegments; ++k) {
        turned->centreTangents[k] = {0.0f, 0.0f, 1.0f};
        // With up = -x and side = +y, a rest point (x, y, z) should land at (-y, x, z).
        turned->centreUps[k] = {-1.0f, 0.0f, 0.0f};
        turned->centreSides[k] = {0.0f, 1.0f, 0.0f};
    }
    // A marked normal (1, 2, 3) should turn into side + 2 up + 3 tangent, which is (-2, 1, 3).
    turned->sheetNormalLocalRight[0] = {1.0f, 2.0f, 3.0f};
    PlaceBodySurface(*turned);
    for (int i = 0; i < kSheetVertexCount; ++i) {
        EXPECT_NEAR(turned->sheetVertsRight[i].position.x, -rest->right[i].y, 1e-5f) << i;
        EXPECT_NEAR(turned->sheetVertsRight[i].position.y, rest->right[i].x, 1e-5f) << i;
        EXPECT_NEAR(turned->sheetVertsRight[i].position.z, rest->right[i].z, 1e-5f) << i;
    }
    EXPECT_EQ(turned->sheetVertsRight[0].normal, (Vec3{-2.0f, 1.0f, 3.0f}));
}

}  // namespace
