/*
 * Checks the D3DX math helpers against hand-worked results, transforming points with the
 * row-vector Transform helper below. The tests cover the left-handed look-at and perspective
 * matrices, the order of multiplication, and a product written over one of its own inputs. They
 * also cover where a translation sits and normalisation, including the zero vector.
 */
#include "platform/d3dx9/d3dx9_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A point (x, y, z, 1) times the matrix, row-vector style.
struct Vec4 {
    float x, y, z, w;
};

// For a row vector times the matrix, component j sums x, y and z against rows 1 to 3 of column j,
// plus row 4 because w is 1.
Vec4 Transform(const D3DXMATRIX& m, float x, float y, float z)
{
    return {x * m._11 + y * m._21 + z * m._31 + m._41, x * m._12 + y * m._22 + z * m._32 + m._42,
            x * m._13 + y * m._23 + z * m._33 + m._43, x * m._14 + y * m._24 + z * m._34 + m._44};
}

TEST(D3dx9MathTest, LookAtPutsTheTargetAheadAndKeepsLeftHandedAxes)
{
    const D3DXVECTOR3 eye(10.0f, 0.0f, 0.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX view;
    EXPECT_EQ(D3DXMatrixLookAtLH(&view, &eye, &at, &up), &view);

    // The eye is at (10,0,0) looking at the origin, so the origin lies 10 units ahead.
    const Vec4 target = Transform(view, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(target.x, 0.0f, 1e-6f);
    EXPECT_NEAR(target.y, 0.0f, 1e-6f);
    EXPECT_NEAR(target.z, 10.0f, 1e-6f);  // ahead is +z in view space

    // Left-handed: looking along -x with y up, the room's +z lies to the right.
    const Vec4 north = Transform(view, 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(north.x, 1.0f, 1e-6f);
    const Vec4 above = Transform(view, 0.0f, 1.0f, 0.0f);
    EXPECT_NEAR(above.y, 1.0f, 1e-6f);
    // A fourth column of (0,0,0,1) means the view has no projective part.
    EXPECT_FLOAT_EQ(view._44, 1.0f);
    EXPECT_FLOAT_EQ(view._14, 0.0f);
}

TEST(D3dx9MathTest, PerspectiveMapsNearAndFarToDepthZeroAndOne)
{
    D3DXMATRIX proj;
    // The field of view is pi/2, the aspect is 2, the near plane is 20 and the far plane is 620.
    D3DXMatrixPerspectiveFovLH(&proj, 1.5707964f, 2.0f, 20.0f, 620.0f);
    EXPECT_NEAR(proj._22, 1.0f, 1e-6f);  // cot(45 degrees)
    EXPECT_NEAR(proj._11, 0.5f, 1e-6f);  // divided by the aspect
    EXPECT_FLOAT_EQ(proj._34, 1.0f);
    EXPECT_FLOAT_EQ(proj._44, 0.0f);

    // With w = z, mapping depth 20 to 0 and 620 to 1 needs z' = a*z + b with a = 620/600 and b =
    // -20*620/600. Then z = 20 gives 0/20, and z = 620 gives 620/620.
    const Vec4 nearPoint = Transform(proj, 0.0f, 0.0f, 20.0f);
    const Vec4 farPoint = Transform(proj, 0.0f, 0.0f, 620.0f);
    EXPECT_NEAR(nearPoint.z / nearPoint.w, 0.0f, 1e-6f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-6f);
    // A point on the upper edge of the field of view lands on y = 1.
    const Vec4 edge = Transform(proj, 0.0f, 100.0f, 100.0f);
    EXPECT_NEAR(edge.y / edge.w, 1.0f, 1e-6f);
}

TEST(D3dx9MathTest, MultiplyAppliesTheLeftMatrixFirstAndAllowsAliasing)
{
    D3DXMATRIX move, view, product;
    D3DXMatrixTranslation(&move, 1.0f, 2.0f, 3.0f);
    const D3DXVECTOR3 eye(0.0f, 0.0f, -5.0f), at(5.0f, 0.0f, -5.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);

    // With row vectors, product = move * view applies move first. So transforming by product must
    // equal transforming by move and then by view.
    D3DXMatrixMultiply(&product, &move, &view);
    const Vec4 once = Transform(product, 1.0f, 1.0f, 1.0f);
    const Vec4 moved = Transform(move, 1.0f, 1.0f, 1.0f);
    const Vec4 twice = Transform(view, moved.x, moved.y, moved.z);
    EXPECT_NEAR(once.x, twice.x, 1e-5f);
    EXPECT_NEAR(once.y, twice.y, 1e-5f);
    EXPECT_NEAR(once.z, twice.z, 1e-5f);

    D3DXMATRIX aliased = move;
    // The output shares storage with the first input, and the result must still match the separate
    // product. So the function cannot overwrite the output before it has read both inputs.
    D3DXMatrixMultiply(&aliased, &aliased, &view);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(aliased.m[i / 4][i % 4], product.m[i / 4][i % 4]);
}

TEST(D3dx9MathTest, TranslationSitsInTheFourthRow)
{
    D3DXMATRIX move;
    D3DXMatrixTranslation(&move, -4.0f, 5.0f, 6.5f);
    EXPECT_FLOAT_EQ(move._41, -4.0f);
    EXPECT_FLOAT_EQ(move._42, 5.0f);
    EXPECT_FLOAT_EQ(move._43, 6.5f);
    // (1,1,1) + (-4,5,6.5) gives x = -3. w stays 1 because the fourth column is (0,0,0,1).
    const Vec4 p = Transform(move, 1.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(p.x, -3.0f);
    EXPECT_FLOAT_EQ(p.w, 1.0f);
}

TEST(D3dx9MathTest, NormalizeGivesUnitVectorsAndZeroForZero)
{
    D3DXVECTOR3 v(3.0f, 0.0f, -4.0f);
    // The length of (3,0,-4) is 5, giving 0.6 and -0.8; input and output share storage here.
    D3DXVec3Normalize(&v, &v);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.z, -0.8f);

    const D3DXVECTOR3 zero(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 out(9.0f, 9.0f, 9.0f);
    // The output starts at 9s, so the test sees a zero vector written rather than left untouched.
    D3DXVec3Normalize(&out, &zero);
    EXPECT_EQ(out, zero);

    D3DXVECTOR2 flat(0.0f, -2.0f), flatOut(9.0f, 9.0f);
    // (0,-2) has length 2, giving (0,-1).
    D3DXVec2Normalize(&flatOut, &flat);
    EXPECT_FLOAT_EQ(flatOut.x, 0.0f);
    EXPECT_FLOAT_EQ(flatOut.y, -1.0f);
    const D3DXVECTOR2 zero2(0.0f, 0.0f);
    D3DXVec2Normalize(&flatOut, &zero2);
    EXPECT_FLOAT_EQ(flatOut.x, 0.0f);
    EXPECT_FLOAT_EQ(flatOut.y, 0.0f);
}

}  // namespace
