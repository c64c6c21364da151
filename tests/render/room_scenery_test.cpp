// The default room's pictures, laid on the room as the program lays them.
#include "room_scenery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render/room.h"

namespace {

bool SamePoint(const Vec3& a, const Vec3& b)
{
    const Vec3 d = a - b;
    return Dot(d, d) < 1e-6f;
}

// Where a point of a quad's plane falls in its picture: the corners carry
// (0, 1), (0, 0), (1, 1), (1, 0) and the quads are rectangles.
void PictureCoordinates(const WallQuad& quad, const Vec3& p, float* u, float* v)
{
    const Vec3& a = quad.corners[0].position;
    const Vec3 across = quad.corners[2].position - a, up = quad.corners[1].position - a;
    *u = Dot(p - a, across) / Dot(across, across);
    *v = 1 - Dot(p - a, up) / Dot(up, up);
}

// Along every edge where two surfaces of the room meet, both pictures show
// the same colour, so no seam shows in the room or in the creature's mirror.
TEST(DefaultScenery, PicturesShowTheSameColourWhereSurfacesMeet)
{
    const RoomScenery scenery;
    WallQuad quads[6];
    BuildWallQuads(500.0f, quads);
    int edges = 0;
    for (int i = 0; i < 6; ++i)
        for (int j = i + 1; j < 6; ++j) {
            std::vector<Vec3> shared;
            for (const SheetVertex& a : quads[i].corners)
                for (const SheetVertex& b : quads[j].corners)
                    if (SamePoint(a.position, b.position))
                        shared.push_back(a.position);
            if (shared.size() != 2)
                continue;
            ++edges;
            float worst = 0;
            for (float t = 0.01f; t < 1; t += 0.01f) {
                const Vec3 p = shared[0] + (shared[1] - shared[0]) * t;
                float ui, vi, uj, vj;
                PictureCoordinates(quads[i], p, &ui, &vi);
                PictureCoordinates(quads[j], p, &uj, &vj);
                const Rgb a = scenery.Colour(static_cast<RoomSurface>(i), ui, vi);
                const Rgb b = scenery.Colour(static_cast<RoomSurface>(j), uj, vj);
                worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            }
            // Grains of sand differ from pixel to pixel; light and colour may not.
            EXPECT_LT(worst, 0.08f) << "surfaces " << i << " and " << j;
        }
    EXPECT_EQ(edges, 12);
}

}  // namespace
