// The default room's pictures, laid on the room as the program lays them.
#include "room_scenery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "jpeg_picture.h"
#include "render/room.h"
#include "scene/device_resources.h"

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

// Differences a JPEG may bring into the same colour, as a fraction of full scale.
constexpr float kJpegTolerance = 0.08f;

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
            EXPECT_LT(worst, kJpegTolerance) << "surfaces " << i << " and " << j;
        }
    EXPECT_EQ(edges, 12);
}

// The room's textures wrap, so where a surface ends its picture's outermost
// texels blend with those of the opposite edge: the two must show the same
// colour, or the blend draws a line along the room's edges.
TEST(DefaultScenery, PicturesMatchTheirOppositeEdges)
{
    for (const char* file : wallPictureFiles) {
        const JpegPicture picture = ReadJpeg(std::string(QUIB_BIN_DIR "/") + file);
        ASSERT_GT(picture.width, 0) << file;
        const int w = picture.width, h = picture.height;
        const auto pixel = [&](int x, int y, int channel) {
            return picture.rgb[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(channel)];
        };
        struct Opposite {
            const char* edges;
            bool rows;
        };
        for (const Opposite& o : {Opposite{"top and bottom rows", true}, Opposite{"left and right columns", false}}) {
            int worst = 0;
            for (int i = 0; i < (o.rows ? w : h); ++i)
                for (int channel = 0; channel < 3; ++channel) {
                    const int a = o.rows ? pixel(i, 0, channel) : pixel(0, i, channel);
                    const int b = o.rows ? pixel(i, h - 1, channel) : pixel(w - 1, i, channel);
                    worst = std::max(worst, std::abs(a - b));
                }
            EXPECT_LT(float(worst) / 255, kJpegTolerance) << file << ", " << o.edges;
        }
    }
}

}  // namespace
