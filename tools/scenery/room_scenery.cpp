#include "room_scenery.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The room: 500 long in x, 250 high and deep. s, the distance round the walls,
// starts at the north-west corner and runs east, so it grows with every wall
// picture's columns and the four walls meet as one strip.
constexpr float kHalfLength = 250, kHalfDepth = 125, kHeight = 250;
constexpr float kPerimeter = 1500;
constexpr float kCorners[] = {0, 500, 750, 1250, 1500};

// Every field repeats after 1500 units across (once round the walls) and 500
// down, so no field shows a seam anywhere in the room and no wall repeats another.
constexpr float kFieldWidth = 1500, kFieldHeight = 500;
constexpr int kWaveColumns = 3072, kWaveRows = 1024, kNoiseColumns = 1536, kNoiseRows = 512;
constexpr float kWaveCellsPerUnit = kWaveRows / kFieldHeight;
constexpr float kNoiseCellsPerUnit = kNoiseRows / kFieldHeight;
static_assert(kWaveColumns / kFieldWidth == kWaveCellsPerUnit && kNoiseColumns / kFieldWidth == kNoiseCellsPerUnit);

constexpr float kTile = 12.5f;
// Rows are laid from half a tile above the floor, so the top edge cuts through
// a row of deep blue tiles at the water line rather than along light grout.
constexpr float kRowOffset = kTile / 2;
constexpr int kWaterLineRow = 19;
constexpr float kPebbleCell = 20;
constexpr int kPebbleColumns = 25, kPebbleRows = 13;

const Rgb kDeepWater{0.03f, 0.20f, 0.32f};

// The textures wrap, so where a surface ends its picture's outermost texels
// blend with those of the opposite edge. Every surface darkens into the room's
// corners and ends in one trim colour over its outermost two texels (about 4 a
// unit), so that blend is trim with trim and shows no line.
const Rgb kTrim{0.17f, 0.19f, 0.19f};
constexpr float kTrimWidth = 0.5f, kTrimFade = 2, kShadowWidth = 4, kShadowDepth = 0.45f;

Rgb Mix(Rgb a, Rgb b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb Scale(Rgb c, float k)
{
    return {c.r * k, c.g * k, c.b * k};
}
Rgb Add(Rgb a, Rgb b)
{
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
float Smooth(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Light from the surface: strongest near it, dimmer deep down.
float DepthLight(float h)
{
    const float t = h / kHeight;
    return 0.74f + 0.38f * t * std::sqrt(t);
}

// Less light reaches into a corner; the same on both sides of every edge.
float EdgeShade(float distance)
{
    return 1 - 0.28f * std::exp(-distance / 18);
}

// Deeper water tints what lies in it toward its own blue.
Rgb InWater(Rgb c, float h)
{
    return Mix(c, kDeepWater, 0.06f + 0.12f * (1 - h / kHeight));
}

// Sand grains, a quarter unit across, on the sand's own plane.
Rgb Grained(Rgb sand, float a, float b)
{
    return Scale(sand, 0.96f + 0.08f * Hash(int(std::floor(a * 4)), int(std::floor(b * 4)), 21));
}

// The point of the floor's edge below the wall at s.
void FloorEdge(float s, float& x, float& z)
{
    if (s < 500)
        x = s - kHalfLength, z = kHalfDepth;
    else if (s < 750)
        x = kHalfLength, z = kHalfDepth - (s - 500);
    else if (s < 1250)
        x = kHalfLength - (s - 750), z = -kHalfDepth;
    else
        x = -kHalfLength, z = -kHalfDepth + (s - 1250);
}

}  // namespace

RoomScenery::RoomScenery()
    : waves(WaveHeights(kWaveColumns, kWaveRows, 7)),
      caustics(Caustics(waves)),
      noise(FractalNoise(kNoiseColumns, kNoiseRows, 64, 5, 3))
{
    ScatterPebbles();
}

float RoomScenery::Caustic(float a, float b) const
{
    return caustics.Sample(a * kWaveCellsPerUnit, b * kWaveCellsPerUnit);
}

float RoomScenery::Noise(float a, float b) const
{
    return noise.Sample(a * kNoiseCellsPerUnit, b * kNoiseCellsPerUnit);
}

Rgb RoomScenery::Colour(RoomSurface surface, float u, float v) const
{
    Rgb c{};
    float width = 500;
    switch (surface) {
    case RoomSurface::North:
        c = Wall(500 * u, kHeight * (1 - v));
        break;
    case RoomSurface::East:
        c = Wall(500 + 250 * u, kHeight * (1 - v));
        width = 250;
        break;
    case RoomSurface::South:
        c = Wall(750 + 500 * u, kHeight * (1 - v));
        break;
    case RoomSurface::West:
        c = Wall(1250 + 250 * u, kHeight * (1 - v));
        width = 250;
        break;
    case RoomSurface::Floor:
        c = Floor(-kHalfLength + 500 * u, kHalfDepth - 250 * v);
        break;
    case RoomSurface::Ceiling:
        c = Ceiling(kHalfLength - 500 * u, kHalfDepth - 250 * v);
        break;
    }
    // Units to the picture's nearest edge; every picture spans 250 down.
    const float edge = std::min(width * std::min(u, 1 - u), 250 * std::min(v, 1 - v));
    c = Scale(c, 1 - kShadowDepth * (1 - Smooth(0, kShadowWidth, edge)));
    c = Mix(c, kTrim, 1 - Smooth(kTrimWidth, kTrimFade, edge));
    return {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f)};
}

Rgb RoomScenery::ColourAt(float x, float y, float z) const
{
    const float ax = std::abs(x) / kHalfLength, ay = std::abs(y) / kHalfDepth, az = std::abs(z) / kHalfDepth;
    if (ay >= ax && ay >= az)
        return y < 0 ? Colour(RoomSurface::Floor, (x + kHalfLength) / 500, (kHalfDepth - z) / 250)
                     : Colour(RoomSurface::Ceiling, (kHalfLength - x) / 500, (kHalfDepth - z) / 250);
    const float v = (kHalfDepth - y) / kHeight;
    if (az >= ax)
        return z > 0 ? Colour(RoomSurface::North, (x + kHalfLength) / 500, v)
                     : Colour(RoomSurface::South, (kHalfLength - x) / 500, v);
    return x > 0 ? Colour(RoomSurface::East, (kHalfDepth - z) / 250, v)
                 : Colour(RoomSurface::West, (z + kHalfDepth) / 250, v);
}

Rgb RoomScenery::Wall(float s, float h) const
{
    Rgb surface = Tiles(s, h);
    // Sand has drifted against the foot of the wall, the floor's own sand.
    constexpr float kLowDrift = 2.5f, kHighDrift = 11.5f, kDriftEdge = 1.2f;
    if (h < kHighDrift + kDriftEdge) {
        const float drift = kLowDrift + (kHighDrift - kLowDrift) * Noise(s, 400);
        float x, z;
        FloorEdge(s, x, z);
        surface = Mix(surface, Grained(Sand(x, z), s, h), 1 - Smooth(drift - kDriftEdge, drift + kDriftEdge, h));
    }
    float corner = kPerimeter;
    for (float c : kCorners)
        corner = std::min(corner, std::abs(s - c));
    float light = DepthLight(h) * EdgeShade(h) * EdgeShade(corner);
    const float caustic = 0.2f * Smooth(0, 35, h) * Smooth(0, 25, kHeight - h);
    light *= 1 - caustic + caustic * Caustic(s, 0.75f * h + 170);
    return InWater(Scale(surface, light), h);
}

Rgb RoomScenery::Tiles(float s, float h) const
{
    const int column = int(std::floor(s / kTile)), row = int(std::floor((h + kRowOffset) / kTile));
    const float fx = s - float(column) * kTile, fy = h + kRowOffset - float(row) * kTile;
    const float edge = std::min(std::min(fx, kTile - fx), std::min(fy, kTile - fy));
    // The columns wrap with the walls, so the tile at s = 0 is the one at the perimeter.
    const int wrapped = (column % int(kPerimeter / kTile) + int(kPerimeter / kTile)) % int(kPerimeter / kTile);

    // A mosaic of neighbouring aquas, each tile a little lighter or darker.
    const float pick = Hash(wrapped, row, 11);
    Rgb tile = pick < 0.45f   ? Rgb{0.62f, 0.86f, 0.88f}
               : pick < 0.8f  ? Rgb{0.52f, 0.80f, 0.85f}
               : pick < 0.95f ? Rgb{0.72f, 0.91f, 0.90f}
                              : Rgb{0.40f, 0.68f, 0.80f};
    if (row >= kWaterLineRow)
        tile = Mix({0.10f, 0.28f, 0.60f}, {0.14f, 0.36f, 0.66f}, pick);
    tile = Scale(tile, 0.95f + 0.08f * Hash(wrapped, row, 12));
    // The glaze bulges: the upper rim catches the light, the lower one is in shade.
    const float rim = 1 - Smooth(0.5f, 2.2f, edge);
    const float upper = Smooth(kTile - 2.5f, kTile - 0.5f, fy), lower = 1 - Smooth(0.5f, 2.5f, fy);
    tile = Scale(tile, 1 - 0.08f * rim + 0.1f * upper - 0.1f * lower);

    const Rgb grout{0.80f, 0.85f, 0.83f};
    Rgb c = Mix(grout, tile, Smooth(0.45f, 0.95f, edge));
    // A film of algae low on the walls, in patches.
    const float algae = Smooth(0.5f, 0.8f, Noise(s, h + 50)) * (1 - h / kHeight);
    return Mix(c, {0.34f, 0.46f, 0.30f}, 0.35f * algae);
}

Rgb RoomScenery::Sand(float x, float z) const
{
    const float wall = std::min(kHalfLength - std::abs(x), kHalfDepth - std::abs(z));
    Rgb c = Mix({0.98f, 0.86f, 0.60f}, {0.84f, 0.69f, 0.45f}, 0.7f * Smooth(0.3f, 0.75f, Noise(x, z)));
    // Ripples left by the current: bent by the noise, weaker in places, gone against the walls.
    constexpr float kRippleLength = 15;
    const float phase = (0.93f * x + 0.37f * z) * (2 * std::numbers::pi_v<float> / kRippleLength) +
                        14 * Noise(0.5f * x + 200, 0.5f * z + 100);
    const float slope = std::cos(phase) + 0.45f * std::cos(2 * phase);
    const float strength =
        (0.4f + 0.6f * Smooth(0.35f, 0.65f, Noise(0.5f * x + 90, 0.5f * z + 300))) * Smooth(0, 22, wall);
    c = Scale(c, 1 + 0.18f * strength * slope);
    return c;
}

void RoomScenery::ScatterPebbles()
{
    const Rgb stones[] = {{0.70f, 0.66f, 0.58f},
                          {0.66f, 0.52f, 0.40f},
                          {0.92f, 0.88f, 0.80f},
                          {0.50f, 0.47f, 0.44f},
                          {0.78f, 0.56f, 0.42f}};
    for (int i = 0; pebbles.size() < 110 && i < 5000; ++i) {
        const float x = -232 + 464 * Hash(i, 0, 31), z = -107 + 214 * Hash(i, 1, 31);
        // They lie in scattered beds rather than evenly.
        if (Hash(i, 2, 31) > Smooth(0.4f, 0.7f, Noise(0.7f * x + 50, 0.7f * z + 20)))
            continue;
        const float size = 2.2f + 6.5f * Hash(i, 3, 31) * Hash(i, 4, 31);
        const float angle = std::numbers::pi_v<float> * Hash(i, 5, 31);
        const Rgb colour = Scale(stones[int(Hash(i, 6, 31) * 5)], 0.85f + 0.3f * Hash(i, 7, 31));
        pebbles.push_back({x, z, size * (0.8f + 0.3f * Hash(i, 8, 31)), size * (0.55f + 0.3f * Hash(i, 9, 31)),
                           std::cos(angle), std::sin(angle), colour});
    }
    // Each floor cell lists the pebbles whose stone or shadow reach into it.
    pebbleCells.resize(kPebbleColumns * kPebbleRows);
    for (int i = 0; i < int(pebbles.size()); ++i) {
        const Pebble& p = pebbles[size_t(i)];
        const float reach = 2 * std::max(p.radiusX, p.radiusZ);
        const int x0 = int((p.x - reach + kHalfLength) / kPebbleCell),
                  x1 = int((p.x + reach + kHalfLength) / kPebbleCell);
        const int z0 = int((p.z - reach + kHalfDepth) / kPebbleCell),
                  z1 = int((p.z + reach + kHalfDepth) / kPebbleCell);
        for (int cz = std::max(z0, 0); cz <= std::min(z1, kPebbleRows - 1); ++cz)
            for (int cx = std::max(x0, 0); cx <= std::min(x1, kPebbleColumns - 1); ++cx)
                pebbleCells[size_t(cz * kPebbleColumns + cx)].push_back(i);
    }
}

Rgb RoomScenery::WithPebbles(Rgb sand, float x, float z) const
{
    const int cx = std::clamp(int((x + kHalfLength) / kPebbleCell), 0, kPebbleColumns - 1);
    const int cz = std::clamp(int((z + kHalfDepth) / kPebbleCell), 0, kPebbleRows - 1);
    const std::vector<int>& here = pebbleCells[size_t(cz * kPebbleColumns + cx)];
    // Light from above and from the north-west: shadows fall south-east.
    const float lx = -0.35f, ly = 0.82f, lz = 0.45f;
    float shade = 1;
    for (int i : here) {
        const Pebble& p = pebbles[size_t(i)];
        const float dx = x - p.x - 0.45f * p.radiusX, dz = z - p.z + 0.45f * p.radiusX;
        const float a = (dx * p.cosAngle + dz * p.sinAngle) / (1.2f * p.radiusX);
        const float b = (-dx * p.sinAngle + dz * p.cosAngle) / (1.2f * p.radiusZ);
        shade = std::min(shade, 1 - 0.42f * (1 - Smooth(0.45f, 1.4f, a * a + b * b)));
    }
    Rgb c = Scale(sand, shade);
    for (int i : here) {
        const Pebble& p = pebbles[size_t(i)];
        const float dx = x - p.x, dz = z - p.z;
        const float a = (dx * p.cosAngle + dz * p.sinAngle) / p.radiusX;
        const float b = (-dx * p.sinAngle + dz * p.cosAngle) / p.radiusZ;
        const float r2 = a * a + b * b;
        if (r2 >= 1)
            continue;
        // A low dome: its normal tilts out toward the rim.
        const float nx = 0.8f * (a * p.cosAngle - b * p.sinAngle), nz = 0.8f * (a * p.sinAngle + b * p.cosAngle);
        const float ny = std::sqrt(1 - std::min(1.0f, nx * nx + nz * nz));
        const float lit = std::max(0.0f, nx * lx + ny * ly + nz * lz);
        const float gloss = std::pow(std::max(0.0f, nx * lx * 0.5f + ny * 0.93f + nz * lz * 0.5f), 40.0f);
        const Rgb stone = Add(Scale(p.colour, 0.4f + 0.75f * lit), Scale(Rgb{1, 1, 1}, 0.22f * gloss));
        c = Mix(c, stone, 1 - Smooth(0.8f, 1.0f, r2));
    }
    return c;
}

Rgb RoomScenery::Floor(float x, float z) const
{
    const float toEast = kHalfLength - x, toWest = kHalfLength + x, toNorth = kHalfDepth - z, toSouth = kHalfDepth + z;
    const float wall = std::min(std::min(toEast, toWest), std::min(toNorth, toSouth));
    // The floor faces the light, so away from the walls it is lit more than they are.
    float light = (DepthLight(0) + 0.28f * Smooth(0, 45, wall)) * EdgeShade(toEast) * EdgeShade(toWest) *
                  EdgeShade(toNorth) * EdgeShade(toSouth);
    const float caustic = 0.45f * Smooth(0, 35, wall);
    light *= 1 - caustic + caustic * Caustic(x, z);
    return InWater(Scale(WithPebbles(Grained(Sand(x, z), x, z), x, z), light), 0);
}

Rgb RoomScenery::Ceiling(float x, float z) const
{
    // The surface's slope and curvature from the same waves that make the caustics.
    const float cx = x * kWaveCellsPerUnit, cz = z * kWaveCellsPerUnit;
    const float centre = waves.Sample(cx, cz);
    const float east = waves.Sample(cx + 2, cz), west = waves.Sample(cx - 2, cz);
    const float north = waves.Sample(cx, cz + 2), south = waves.Sample(cx, cz - 2);
    const float gx = (east - west) / 4, gz = (north - south) / 4;
    const float curve = east + west + north + south - 4 * centre;

    // The light the waves gather shows on the surface as a bright net; the
    // sun shines through a window overhead, bent by the waves.
    const float net = Caustic(x + 10 * gx, z + 10 * gz);
    const float sx = x + 14 * gx - 40, sz = z + 14 * gz - 15;
    const float sun = std::hypot(sx, sz);
    const float window = std::exp(-sun / 150);
    const float brightness = (0.3f + 0.6f * window) * (0.72f + 0.28f * net) + 0.05f * curve;
    Rgb c = Mix({0.10f, 0.36f, 0.46f}, {0.80f, 0.95f, 1.0f}, std::clamp(brightness, 0.0f, 1.0f));
    c = Add(c, Scale(Rgb{1.0f, 0.98f, 0.9f}, 0.5f * std::exp(-(sun * sun) / (2 * 20 * 20))));

    // Toward the walls the surface mirrors them, so each wall's top runs on into the ceiling.
    struct Mirrored {
        float distance, s;
    };
    const Mirrored walls[] = {{kHalfDepth - z, x + kHalfLength},
                              {kHalfLength - x, 500 + kHalfDepth - z},
                              {kHalfDepth + z, 750 + kHalfLength - x},
                              {kHalfLength + x, 1250 + z + kHalfDepth}};
    float nearest = kPerimeter, weights = 0;
    Rgb mirrored{0, 0, 0};
    for (const Mirrored& w : walls) {
        nearest = std::min(nearest, w.distance);
        if (w.distance > 60)
            continue;
        const float ripple = 2 * (gx + gz) * Smooth(0, 20, w.distance);
        const float h = std::clamp(kHeight - 1.3f * w.distance + ripple, 0.0f, kHeight);
        // A wall right at this edge outweighs one a few units off, so the edge
        // shows exactly its own wall's top.
        const float weight = std::exp(-w.distance / 6) / (w.distance + 0.05f);
        mirrored = Add(mirrored, Scale(Wall(w.s, h), weight * (1 - 0.2f * Smooth(0, 40, w.distance))));
        weights += weight;
    }
    if (weights > 0)
        c = Mix(c, Scale(mirrored, 1 / weights), std::exp(-nearest / 22) * (1 - Smooth(40, 60, nearest)));
    return c;
}
