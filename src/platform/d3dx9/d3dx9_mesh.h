// The sphere mesh: its geometry, kept apart from the device so it can be checked alone.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3dx9/d3dx9.h"

// Layout of D3DFVF_XYZ | D3DFVF_NORMAL.
struct MeshVertex {
    D3DXVECTOR3 position;
    D3DXVECTOR3 normal;
};

struct SphereGeometry {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;  // triangle list, clockwise seen from outside
};

// A sphere around the origin with its poles on the z axis: one vertex per pole
// and stacks - 1 rings of slices vertices. False (geometry empty) for a negative
// radius, fewer than 2 slices or stacks, or more vertices than 16-bit indices reach.
bool BuildSphereGeometry(float radius, UINT slices, UINT stacks, SphereGeometry* geometry);
