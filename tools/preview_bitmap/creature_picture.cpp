#include "creature_picture.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr float kPi = 3.14159265f;

Colour Mix(Colour a, Colour b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Colour Scale(Colour c, float k)
{
    return {c.r * k, c.g * k, c.b * k, c.a};
}

float Smooth(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

const Colour kWater{0.03f, 0.18f, 0.32f, 1};

// The room seen from its front wall: a back wall in the middle, the side
// walls, floor and ceiling converging on it. x and y run over 0..1.
Colour ShadeRoom(float x, float y, float aspect)
{
    const float dx = (x - 0.5f) * aspect, dy = y - 0.46f;
    const float backX = 0.24f * aspect, backY = 0.22f;
    float depth;  // 1 at the back wall, smaller toward the viewer
    Colour surface;
    if (std::abs(dx) <= backX && std::abs(dy) <= backY) {
        depth = 1;
        const float tile = std::min(std::abs(std::sin(dx * 60)), std::abs(std::sin(dy * 60)));
        surface = Mix({0.06f, 0.30f, 0.45f, 1}, {0.10f, 0.42f, 0.55f, 1}, 0.5f - dy);
        surface = Scale(surface, 0.9f + 0.1f * Smooth(0.0f, 0.15f, tile));
    } else if (std::abs(dx) * backY > std::abs(dy) * backX) {
        depth = backX / std::abs(dx);
        const float along = 1 / depth, height = dy / std::abs(dx);
        const float tile = std::min(std::abs(std::sin(along * 9)), std::abs(std::sin(height * 14)));
        surface = Mix({0.12f, 0.42f, 0.60f, 1}, {0.05f, 0.28f, 0.42f, 1}, 0.5f + height);
        surface = Scale(surface, 0.85f + 0.15f * Smooth(0.0f, 0.2f, tile));
    } else if (dy > 0) {
        depth = backY / dy;
        const float along = 1 / depth, across = dx / dy;
        const float caustic = std::pow((0.5f + 0.5f * std::sin(across * 9 + std::sin(along * 7))) *
                                           (0.5f + 0.5f * std::sin(along * 11 + std::sin(across * 5))),
                                       3.0f);
        const float ripple = 0.06f * std::sin(along * 30 + across * 4);
        surface = Mix({0.78f, 0.70f, 0.48f, 1}, {0.95f, 0.95f, 0.80f, 1}, caustic * 0.8f);
        surface = Scale(surface, 0.95f + ripple);
    } else {
        depth = backY / -dy;
        const float along = 1 / depth, across = dx / -dy;
        const float wave = 0.5f + 0.5f * std::sin(across * 7 + along * 3 + std::sin(along * 9));
        surface = Mix({0.30f, 0.66f, 0.80f, 1}, {0.75f, 0.95f, 1.0f, 1}, wave * wave);
    }
    // Far surfaces sink into the water's colour.
    Colour c = Mix(surface, kWater, 0.15f + 0.55f * depth);
    // Shafts of light from the surface above.
    const float shaft = std::pow(std::max(0.0f, std::sin((x * 1.0f + y * 0.35f) * 11 + 1.3f)), 12.0f);
    const float shaftStrength = 0.16f * shaft * (1 - y);
    return {c.r + shaftStrength, c.g + shaftStrength, c.b + shaftStrength, 1};
}

// The creature in its own frame: nose at u = 0, tail tip at u = 1, v across
// the body (down positive), both in body lengths. Returns its colour where
// (u, v) is on the body or a fin.
std::optional<Colour> ShadeCreature(float u, float v)
{
    const float bend = 0.035f * std::sin(kPi * u * 1.3f);
    const float across = v - bend;
    const Colour base{0.98f, 0.45f, 0.16f, 1}, back{0.55f, 0.16f, 0.10f, 1}, belly{1.0f, 0.88f, 0.62f, 1};
    const float bodyEnd = 0.78f;

    if (u >= 0 && u <= bodyEnd) {
        const float s = u / bodyEnd;
        const float half = 0.36f * std::pow(s, 0.45f) * std::pow(1 - s, 0.8f);
        if (half > 0 && std::abs(across) <= half) {
            const float t = across / half;  // -1 on the back, 1 on the belly
            // The mirror sphere on the side of the head.
            const float eyeU = u - 0.11f, eyeV = across + 0.02f;
            const float eye = std::sqrt(eyeU * eyeU + eyeV * eyeV);
            if (eye < 0.028f) {
                const float rim = eye / 0.028f;
                const float glint = Smooth(0.012f, 0.0f, std::hypot(eyeU + 0.008f, eyeV + 0.008f));
                Colour silver = Mix({0.85f, 0.92f, 1.0f, 1}, {0.15f, 0.22f, 0.30f, 1}, rim * rim);
                return Mix(silver, {1, 1, 1, 1}, glint);
            }
            Colour c = t < 0 ? Mix(base, back, -t * 0.8f) : Mix(base, belly, t * 0.9f);
            c = Scale(c, (1 - 0.35f * std::pow(std::abs(t), 6.0f)) * (1 + 0.05f * std::sin(u * 90) * std::sin(t * 5)));
            const float highlight = Smooth(0.25f, 0.0f, std::hypot((u - 0.3f) * 1.5f, (t + 0.45f) * 0.25f));
            return Mix(c, {1, 0.97f, 0.9f, 1}, highlight * 0.35f);
        }
        // Back fin on top, side fin below the middle.
        const float backFin = Smooth(0.30f, 0.42f, u) * Smooth(0.62f, 0.45f, u) * 0.09f;
        if (across < 0 && -across <= half + backFin && -across > half)
            return Mix(base, back, 0.5f);
        const float sideFin = Smooth(0.28f, 0.34f, u) * Smooth(0.52f, 0.36f, u) * 0.08f;
        if (across > 0 && across <= half + sideFin && across > half)
            return Mix(base, belly, 0.4f);
        return std::nullopt;
    }
    if (u > bodyEnd - 0.04f && u <= 1) {
        // The forked tail fin: a widening blade with a notch.
        const float w = 0.015f + 0.62f * (u - bodyEnd + 0.04f);
        const float notch = std::max(0.0f, u - 0.88f) * 1.6f;
        if (std::abs(across) <= w && std::abs(across) >= notch) {
            const float streak = 0.9f + 0.1f * std::sin(across * 120);
            return Scale(Mix(base, back, 0.25f + 0.4f * (u - bodyEnd) / (1 - bodyEnd)), streak);
        }
    }
    return std::nullopt;
}

// Where the creature lies in a picture: its nose, heading and length.
struct Placement {
    float noseX, noseY, angle, length;
};

std::optional<Colour> CreatureAt(float x, float y, const Placement& p)
{
    const float c = std::cos(p.angle), s = std::sin(p.angle);
    const float rx = x - p.noseX, ry = y - p.noseY;
    return ShadeCreature((rx * c + ry * s) / p.length, (-rx * s + ry * c) / p.length);
}

Colour Over(Colour top, Colour ground)
{
    return Mix(ground, {top.r, top.g, top.b, 1}, top.a);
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
    const float aspect = static_cast<float>(width) / height;
    const Placement creature{0.26f * width, 0.50f * height, -0.18f, 0.62f * width};
    const float bubbles[][3] = {{0.20f, 0.36f, 0.018f}, {0.17f, 0.26f, 0.013f}, {0.21f, 0.17f, 0.010f},
                                {0.18f, 0.09f, 0.008f}, {0.80f, 0.30f, 0.012f}, {0.83f, 0.21f, 0.009f}};
    return Render(width, height, [&](float x, float y) {
        const float u = x / width, v = y / height;
        Colour c = ShadeRoom(u, v, aspect);
        for (const auto& b : bubbles) {
            const float d = std::hypot((u - b[0]) * aspect, v - b[1]) / b[2];
            if (d < 1)
                c = Mix(c, {0.85f, 0.97f, 1.0f, 1}, 0.25f + 0.6f * d * d * d * d);
        }
        if (std::optional<Colour> body = CreatureAt(x, y, creature))
            c = Over(*body, c);
        return c;
    });
}

Picture DrawCreatureAlone(int size)
{
    const Placement creature{0.03f * size, 0.58f * size, -0.32f, 1.02f * size};
    return Render(size, size, [&](float x, float y) {
        return CreatureAt(x, y, creature).value_or(Colour{0, 0, 0, 0});
    });
}
