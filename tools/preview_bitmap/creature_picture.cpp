#include "creature_picture.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "room_scenery.h"

namespace {

struct Vec3 {
    float x, y, z;
};
Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator*(Vec3 a, float k)
{
    return {a.x * k, a.y * k, a.z * k};
}
float Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Normalised(Vec3 a)
{
    return a * (1 / std::sqrt(Dot(a, a)));
}
Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Smooth(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// The creature's colour in the program: hue 15 (one of the many it cycles
// through) at the saturation 0.8 and value 1 of its coloured phases.
const Colour kTint{1.0f, 0.4f, 0.2f, 1};

// A camera inside the room, set up as the program's wide shots are: looking
// across the room, the creature in front of the far walls.
struct Camera {
    Vec3 eye, right, up, forward;
    float tanHalfFov;

    Vec3 Ray(float x, float y) const  // x and y in -1..1, y up
    {
        return Normalised(forward + right * (x * tanHalfFov) + up * (y * tanHalfFov));
    }
};

Camera LookAt(Vec3 eye, Vec3 at, float fovDegrees)
{
    const Vec3 forward = Normalised(at + eye * -1);
    const Vec3 right = Normalised(Cross({0, 1, 0}, forward));
    return {eye, right, Cross(forward, right), forward, std::tan(fovDegrees * 3.14159265f / 360)};
}

// What a ray from a point inside the room meets on the room's boundary.
Colour RoomSeen(const RoomScenery& room, Vec3 from, Vec3 d)
{
    float t = 1e9f;
    const auto nearest = [&t](float position, float direction, float half) {
        if (direction != 0)
            t = std::min(t, ((direction > 0 ? half : -half) - position) / direction);
    };
    nearest(from.x, d.x, 250);
    nearest(from.y, d.y, 125);
    nearest(from.z, d.z, 125);
    const Vec3 p = from + d * t;
    const Rgb c = room.ColourAt(std::clamp(p.x, -250.0f, 250.0f), std::clamp(p.y, -125.0f, 125.0f),
                                std::clamp(p.z, -125.0f, 125.0f));
    return {c.r, c.g, c.b, 1};
}

// The creature mirrors the room, tinted by its colour and lit by the
// program's two lights over its ambient level, with their glints on top.
Colour Mirrored(const RoomScenery& room, Vec3 at, Vec3 ray, Vec3 normal, Colour tint)
{
    const Vec3 reflected = ray + normal * (-2 * Dot(ray, normal));
    const Colour seen = RoomSeen(room, at, reflected);
    float lit = 0.46f, glint = 0;
    for (const Vec3 light : {Normalised({-0.707f, 0.5f, -0.707f}), Normalised({0.707f, 0.5f, 0.707f})}) {
        lit += 0.6f * std::max(0.0f, Dot(normal, light));
        glint += 0.6f * std::pow(std::max(0.0f, Dot(normal, Normalised(light + ray * -1))), 50.0f);
    }
    return {std::min(1.0f, seen.r * tint.r * lit + tint.r * glint),
            std::min(1.0f, seen.g * tint.g * lit + tint.g * glint),
            std::min(1.0f, seen.b * tint.b * lit + tint.b * glint), 1};
}

// Where a point of a picture lies on the creature: nose at u = 0, tail tip at
// u = 1, across from -1 on its back to 1 on its belly.
struct CreaturePoint {
    enum Part { Body, Fin, Eye } part;
    float across;
};

// The creature in its own frame, u along it and v across it (down positive),
// both in body lengths; girth is its greatest width.
std::optional<CreaturePoint> CreatureShape(float u, float v, float girth)
{
    const float bend = 0.035f * std::sin(3.14159265f * u * 1.3f);
    const float across = v - bend;
    const float bodyEnd = 0.78f;
    if (u >= 0 && u <= bodyEnd) {
        const float s = u / bodyEnd;
        const float half = girth * std::pow(s, 0.55f) * std::pow(1 - s, 0.8f);
        if (half > 0 && std::abs(across) <= half) {
            // The mirror sphere set into the side of the head.
            if (std::hypot(u - 0.11f, across + 0.02f) < 0.028f)
                return CreaturePoint{CreaturePoint::Eye, 0};
            return CreaturePoint{CreaturePoint::Body, across / half};
        }
        // Back fin on top, side fin below the middle.
        const float backFin = Smooth(0.30f, 0.42f, u) * Smooth(0.62f, 0.45f, u) * 0.09f;
        if (across < 0 && -across <= half + backFin && -across > half)
            return CreaturePoint{CreaturePoint::Fin, -1};
        const float sideFin = Smooth(0.28f, 0.34f, u) * Smooth(0.52f, 0.36f, u) * 0.08f;
        if (across > 0 && across <= half + sideFin && across > half)
            return CreaturePoint{CreaturePoint::Fin, 1};
        return std::nullopt;
    }
    if (u > bodyEnd - 0.04f && u <= 1) {
        // The forked tail fin: a widening blade with a notch.
        const float w = 0.015f + 0.62f * (u - bodyEnd + 0.04f);
        const float notch = std::max(0.0f, u - 0.88f) * 1.6f;
        if (std::abs(across) <= w && std::abs(across) >= notch)
            return CreaturePoint{CreaturePoint::Fin, across / w};
    }
    return std::nullopt;
}

// Where the creature lies in a picture: its nose, heading and length in
// pixels, and its girth in lengths (fuller where it must read at icon size).
struct Placement {
    float noseX, noseY, angle, length, girth;
};

// The creature's colour at pixel (x, y) of a picture seen through the camera,
// if the creature covers it.
std::optional<Colour> CreatureAt(const RoomScenery& room, const Camera& camera, Vec3 centre, const Placement& p,
                                 float x, float y, float width, float height)
{
    const float c = std::cos(p.angle), s = std::sin(p.angle);
    const float rx = x - p.noseX, ry = y - p.noseY;
    const std::optional<CreaturePoint> point =
        CreatureShape((rx * c + ry * s) / p.length, (-rx * s + ry * c) / p.length, p.girth);
    if (!point)
        return std::nullopt;
    const Vec3 ray = camera.Ray(2 * x / width - 1, (1 - 2 * y / height) * height / width);
    // Across the body, toward the belly, in the room; the body's round
    // cross-section turns its normal from up through the viewer to down.
    const Vec3 down = camera.right * -s + camera.up * -c;
    const Vec3 toViewer = camera.forward * -1;
    switch (point->part) {
    case CreaturePoint::Eye:
        return Mirrored(room, centre, ray, toViewer, {0.6f, 0.6f, 0.6f, 1});
    case CreaturePoint::Fin:
        return Mirrored(room, centre, ray, Normalised(toViewer + down * (0.3f * point->across)), kTint);
    case CreaturePoint::Body:
    default: {
        const float t = 0.92f * point->across;
        return Mirrored(room, centre, ray, Normalised(down * t + toViewer * std::sqrt(1 - t * t)), kTint);
    }
    }
}

// Averages samples on a regular grid inside each pixel, for smooth edges.
template <typename Shade>
Picture Render(int width, int height, Shade shade)
{
    constexpr int kGrid = 4;
    Picture picture{width, height, std::vector<Colour>(static_cast<size_t>(width) * height)};
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            Colour sum{0, 0, 0, 0};
            for (int j = 0; j < kGrid; ++j)
                for (int i = 0; i < kGrid; ++i) {
                    const Colour c = shade(px + (i + 0.5f) / kGrid, py + (j + 0.5f) / kGrid);
                    sum = {sum.r + c.r * c.a, sum.g + c.g * c.a, sum.b + c.b * c.a, sum.a + c.a};
                }
            const float n = kGrid * kGrid;
            const float a = sum.a / n;
            Colour& out = picture.pixels[static_cast<size_t>(py) * width + px];
            out = a > 0 ? Colour{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, a} : Colour{0, 0, 0, 0};
            out = {std::clamp(out.r, 0.0f, 1.0f), std::clamp(out.g, 0.0f, 1.0f), std::clamp(out.b, 0.0f, 1.0f), out.a};
        }
    return picture;
}

}  // namespace

Picture DrawCreatureInRoom(int width, int height)
{
    const RoomScenery room;
    const Camera camera = LookAt({-150, -20, -105}, {110, -35, 80}, 80);
    const Vec3 centre{-20, -30, -10};
    const Placement creature{0.18f * width, 0.42f * height, -0.1f, 0.66f * width, 0.26f};
    const float w = float(width), h = float(height);
    return Render(width, height, [&](float x, float y) {
        if (std::optional<Colour> body = CreatureAt(room, camera, centre, creature, x, y, w, h))
            return *body;
        return RoomSeen(room, camera.eye, camera.Ray(2 * x / w - 1, (1 - 2 * y / h) * h / w));
    });
}

Picture DrawCreatureAlone(int size)
{
    const RoomScenery room;
    const Camera camera = LookAt({0, 0, -100}, {0, 0, 0}, 20);
    const Placement creature{0.03f * size, 0.58f * size, -0.32f, 1.02f * size, 0.42f};
    const float s = float(size);
    return Render(size, size, [&](float x, float y) {
        return CreatureAt(room, camera, {0, 0, 0}, creature, x, y, s, s).value_or(Colour{0, 0, 0, 0});
    });
}
