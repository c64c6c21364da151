// D3DX9's vector and matrix types and the helpers the system calls:
// LookAtLH, PerspectiveFovLH, Multiply, Translation, Vec3Normalize, Vec2Normalize.
#pragma once

#include "platform/d3d9/d3d9_math_types.h"

// The defaulted constructor leaves x and y uninitialized, while D3DXVECTOR2 v{} zeroes them.
struct D3DXVECTOR2 {
    float x;
    float y;

    D3DXVECTOR2() = default;
    constexpr D3DXVECTOR2(float vx, float vy) : x(vx), y(vy) {}
};

// Derives from D3DVECTOR, so it can be passed wherever D3D expects one; all of its arithmetic
// works component by component.
struct D3DXVECTOR3 : D3DVECTOR {
    D3DXVECTOR3() = default;
    constexpr D3DXVECTOR3(float vx, float vy, float vz) : D3DVECTOR{vx, vy, vz} {}

    constexpr D3DXVECTOR3& operator+=(const D3DXVECTOR3& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr D3DXVECTOR3& operator-=(const D3DXVECTOR3& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr D3DXVECTOR3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr D3DXVECTOR3 operator+(const D3DXVECTOR3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr D3DXVECTOR3 operator-(const D3DXVECTOR3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr D3DXVECTOR3 operator-() const { return {-x, -y, -z}; }
    constexpr D3DXVECTOR3 operator*(float s) const { return {x * s, y * s, z * s}; }
    // Compares floats exactly, so values reached by different computations may compare unequal.
    constexpr bool operator==(const D3DXVECTOR3& o) const { return x == o.x && y == o.y && z == o.z; }
};

// Lets the scale come first, as in 2.0f * v.
constexpr D3DXVECTOR3 operator*(float s, const D3DXVECTOR3& v)
{
    return v * s;
}

// Adds no members to D3DMATRIX. D3DXMATRIX m; leaves the entries uninitialized, while D3DXMATRIX
// m{} zeroes them.
struct D3DXMATRIX : D3DMATRIX {
    D3DXMATRIX() = default;
};

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up);
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear, float zFar);
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v);
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v);
