/*
 * Builds the sphere the program draws and checks it against geometry computed here. Every vertex
 * must lie on the radius with an outward unit normal, and every triangle must be non-degenerate
 * and face away from the centre. The index list must also form a closed surface whose shared edges
 * run in opposite directions. A second test feeds in shapes the builder must refuse and requires
 * that the output is left empty.
 */
#include "platform/d3dx9/d3dx9_mesh.h"

#include <cmath>
#include <map>
#include <utility>

#include <gtest/gtest.h>

namespace {

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float Length(const D3DXVECTOR3& v)
{
    return std::sqrt(Dot(v, v));
}

TEST(SphereGeometry, TheProgramsSphereIsRoundAndClosed)
{
    SphereGeometry sphere;
    ASSERT_TRUE(BuildSphereGeometry(0.6f, 36, 18, &sphere));
    // 36 slices and 18 stacks give 2 + 36 × 17 = 614 vertices and 2 × 36 × 17 = 1224 triangles, so
    // 3672 indices.
    ASSERT_EQ(sphere.vertices.size(), 2u + 36u * 17u);
    ASSERT_EQ(sphere.indices.size(), 3u * 2u * 36u * 17u);

    for (const MeshVertex& vertex : sphere.vertices) {
        EXPECT_NEAR(Length(vertex.position), 0.6f, 1e-5f);
        EXPECT_NEAR(Length(vertex.normal), 1.0f, 1e-5f);
        // With a position of length 0.6 and a normal of length 1, a dot product of 0.6 holds only
        // when the normal points straight out along the position.
        EXPECT_NEAR(Dot(vertex.position, vertex.normal), 0.6f, 1e-5f);
    }

    // Every triangle turns clockwise seen from outside (Direct3D's front), and
    // every edge is shared by exactly two triangles running it in opposite directions.
    std::map<std::pair<uint16_t, uint16_t>, int> edges;
    for (size_t i = 0; i < sphere.indices.size(); i += 3) {
        const uint16_t corner[3] = {sphere.indices[i], sphere.indices[i + 1], sphere.indices[i + 2]};
        const D3DXVECTOR3& a = sphere.vertices.at(corner[0]).position;
        const D3DXVECTOR3& b = sphere.vertices.at(corner[1]).position;
        const D3DXVECTOR3& c = sphere.vertices.at(corner[2]).position;
        const D3DXVECTOR3 facing = Cross(b - a, c - a);
        ASSERT_GT(Length(facing), 0.0f) << "degenerate triangle " << i / 3;
        // a + b + c points from the centre toward the triangle, so a positive dot means the face
        // normal points away from the centre.
        EXPECT_GT(Dot(facing, a + b + c), 0.0f) << "triangle " << i / 3 << " faces inward";
        for (int k = 0; k < 3; ++k) {
            ++edges[{corner[k], corner[(k + 1) % 3]}];
        }
    }
    for (const auto& [edge, count] : edges) {
        EXPECT_EQ(count, 1) << edge.first << "-" << edge.second;
        // A count of 1 for each directed edge, together with its reverse being present, means no
        // edge is open, doubled or wound inconsistently.
        EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
    }
}

TEST(SphereGeometry, RefusesShapesItCannotBuild)
{
    const struct {
        float radius;
        UINT slices;
        UINT stacks;
    } cases[] = {
        {-1.0f, 36, 18}, {NAN, 36, 18},      {1.0f, 1, 18},          {1.0f, 36, 1},
        {1.0f, 0, 0},    {1.0f, 1000, 1000}, {1.0f, 0x80000000u, 3},
    };
    // The 1000 × 1000 case would need 2 + 1000 × 999 vertices, far more than a uint16_t index can
    // reach.
    for (const auto& bad : cases) {
        SphereGeometry sphere;
        EXPECT_FALSE(BuildSphereGeometry(bad.radius, bad.slices, bad.stacks, &sphere))
            << bad.radius << " " << bad.slices << " " << bad.stacks;
        EXPECT_TRUE(sphere.vertices.empty() && sphere.indices.empty());
    }
}

}  // namespace
