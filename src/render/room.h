// The room: six textured quads, 500 long in x and 250 high and deep, seen from
// inside with every picture upright and unmirrored.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "scene/shared_types.h"

// Four vertices in triangle-strip order, drawn as two triangles.
struct WallQuad {
    SheetVertex corners[4];
};

// North, south, east, west, floor, ceiling: the order of wallTextures.
void BuildWallQuads(float roomSize, WallQuad quads[6]);

// Draws the quads unlit with their pictures, passing the depth test always so
// that they lie behind everything drawn afterwards. Leaves lights 0 and 1 on,
// the depth test LESSEQUAL and the ambient level of the creature.
void DrawRoom(IDirect3DDevice9* device, IDirect3DTexture9* const wallTextures[6], const WallQuad quads[6]);
