// The small value types every part of the scene shares: vectors, the matrix,
// the 32-byte vertex the body and fins are drawn from, and the colour record.
#pragma once

#include <cmath>

#include "platform/d3dx9/d3dx9_math.h"

using Vec3 = D3DXVECTOR3;
using Vec2 = D3DXVECTOR2;
using Matrix4 = D3DXMATRIX;

inline float Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline float Length(const Vec3& v)
{
    return std::sqrt(Dot(v, v));
}

// The zero vector stays zero rather than turning into NaNs.
inline Vec3 Normalize(const Vec3& v)
{
    float length = Length(v);
    if (length == 0.0f)
        return {0.0f, 0.0f, 0.0f};
    return {v.x / length, v.y / length, v.z / length};
}

// Laid out exactly as the device reads it straight from memory.
struct SheetVertex {
    Vec3 position;
    Vec3 normal;
    float u;
    float v;
};
static_assert(sizeof(SheetVertex) == 32, "SheetVertex is handed to the device as a 32-byte vertex");

// r, g, b are the output of the conversion; h (degrees), s, v its input.
struct HsvColour {
    float r;
    float g;
    float b;
    double h;
    double s;
    double v;
};
