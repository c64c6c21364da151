// Grids of values that repeat in both directions, sampled smoothly anywhere:
// noise and caustic light are worked out once on a small grid, so that
// painting millions of pixels costs a few lookups each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class PeriodicField {
public:
    PeriodicField(int columns, int rows);

    int Width() const { return width; }
    int Height() const { return height; }
    float& At(int x, int y) { return values[Index(x, y)]; }
    float At(int x, int y) const { return values[Index(x, y)]; }
    // Bilinear between grid points; x and y in grid cells, any value.
    float Sample(float x, float y) const;

private:
    size_t Index(int x, int y) const;

    int width, height;
    std::vector<float> values;
};

// The same pseudo-random value in [0, 1) for the same arguments on every run.
float Hash(int x, int y, uint32_t seed);

// Fractal value noise in [0, 1] repeating after width and height cells, with
// the coarsest features firstCells apart (which must divide both) and each
// octave half the size of the one before.
PeriodicField FractalNoise(int width, int height, int firstCells, int octaves, uint32_t seed);

// Heights of a wavy water surface, in cells: a few plane waves of random
// direction that fit the period.
PeriodicField WaveHeights(int width, int height, uint32_t seed);

// Light under that surface: each grid point sends one ray through it, bent by
// its slope, and the floor gathers where the rays land, so the light crowds
// into a bright net. The brightest lines are held back to about twice the
// mean, which is 1.
PeriodicField Caustics(const PeriodicField& heights);
