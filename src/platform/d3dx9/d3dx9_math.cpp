// D3DX9's matrix and vector helpers with D3DX's own formulas: left-handed
// view and projection, row vectors (a point is multiplied from the left).
#include "platform/d3dx9/d3dx9_math.h"

#include <cmath>

namespace {

// Cross product. With the left-handed axes used here, Cross(up, forward) points to the right.
D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Fills the matrix row by row, so v[12..14] lands in the bottom row, where row vectors take their
// translation.
void SetRows(D3DXMATRIX* out, const float (&v)[16])
{
    for (int i = 0; i < 16; ++i)
        out->m[i / 4][i % 4] = v[i];
}

}  // namespace

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up)
{
    // The forward axis points from eye toward at. Eye (0,0,-5), at the origin and up (0,1,0) give
    // x (1,0,0), y (0,1,0), z (0,0,1) and a bottom row of (0,0,5), so the origin ends up 5 units
    // ahead.
    D3DXVECTOR3 zAxis = *at - *eye;
    D3DXVec3Normalize(&zAxis, &zAxis);
    D3DXVECTOR3 xAxis = Cross(*up, zAxis);
    D3DXVec3Normalize(&xAxis, &xAxis);
    const D3DXVECTOR3 yAxis = Cross(zAxis, xAxis);
    SetRows(out, {xAxis.x, yAxis.x, zAxis.x, 0.0f, xAxis.y, yAxis.y, zAxis.y, 0.0f, xAxis.z, yAxis.z, zAxis.z, 0.0f,
                  -Dot(xAxis, *eye), -Dot(yAxis, *eye), -Dot(zAxis, *eye), 1.0f});
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear, float zFar)
{
    const float yScale = 1.0f / std::tan(fovY / 2.0f);
    const float xScale = yScale / aspect;
    // After the divide by w = z, view depth zNear maps to 0 and zFar to 1. With zNear 1 and zFar
    // 100, depthScale is 100/99, and z = 100 gives 100 before the divide.
    const float depthScale = zFar / (zFar - zNear);
    SetRows(out, {xScale, 0.0f, 0.0f, 0.0f, 0.0f, yScale, 0.0f, 0.0f, 0.0f, 0.0f, depthScale, 1.0f, 0.0f, 0.0f,
                  -zNear * depthScale, 0.0f});
    return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b)
{
    // Work on a copy: out may be a or b.
    D3DXMATRIX product;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            // a is applied first: v times the product equals (v times a) times b.
            product.m[row][col] = a->m[row][0] * b->m[0][col] + a->m[row][1] * b->m[1][col] +
                                  a->m[row][2] * b->m[2][col] + a->m[row][3] * b->m[3][col];
        }
    }
    *out = product;
    return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z)
{
    SetRows(out, {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, x, y, z, 1.0f});
    return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v)
{
    const float length = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
    // A zero-length vector comes out as zero instead of being divided by zero.
    if (length == 0.0f)
        *out = {0.0f, 0.0f, 0.0f};
    else
        *out = {v->x / length, v->y / length, v->z / length};
    return out;
}

D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v)
{
    const float length = std::sqrt(v->x * v->x + v->y * v->y);
    if (length == 0.0f)
        *out = {0.0f, 0.0f};
    else
        *out = {v->x / length, v->y / length};
    return out;
}
