// The default room: a pool of pale tiles with a sandy floor, seen from under
// its wavy, sunlit water surface. Every surface is worked out as colour at a
// point of the room, so the six pictures share their light where they meet.
#pragma once

#include <vector>

#include "periodic_field.h"

struct Rgb {
    float r, g, b;
};

// The order of the room's pictures: north, south, east, west, floor, ceiling.
enum class RoomSurface { North, South, East, West, Floor, Ceiling };

class RoomScenery {
public:
    RoomScenery();

    // The colour of a picture at u across its columns and v down its rows,
    // both 0..1, as the room lays the picture onto its surface.
    Rgb Colour(RoomSurface surface, float u, float v) const;

    // The colour at a point on the room's boundary: x in -250..250, y and z
    // in -125..125, north toward +z and up toward +y.
    Rgb ColourAt(float x, float y, float z) const;

private:
    struct Pebble {
        float x, z, radiusX, radiusZ, cosAngle, sinAngle;
        Rgb colour;
    };

    // s runs once round the walls from the north-west corner, h up from the floor.
    Rgb Wall(float s, float h) const;
    Rgb Floor(float x, float z) const;
    Rgb Ceiling(float x, float z) const;
    Rgb Sand(float x, float z) const;
    Rgb Tiles(float s, float h) const;
    // Pebbles and their shadows laid over the sand at (x, z).
    Rgb WithPebbles(Rgb sand, float x, float z) const;
    float Caustic(float a, float b) const;
    float Noise(float a, float b) const;
    void ScatterPebbles();

    PeriodicField waves;
    PeriodicField caustics;
    PeriodicField noise;
    std::vector<Pebble> pebbles;
    std::vector<std::vector<int>> pebbleCells;  // pebble indices by floor cell
};
