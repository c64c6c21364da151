/*
 * Builds and reads grids that wrap in both directions. Every index goes through Wrap, so At,
 * Sample and the neighbour reads in Softened and Caustics may step past any edge and land on the
 * opposite one. FractalNoise and WaveHeights fill new fields from Hash, whose output depends only
 * on its arguments; Caustics reads a height field's slopes, scatters one unit of light per cell
 * onto a new field, then blurs and rescales it.
 */
#include "periodic_field.h"

#include <cmath>
#include <numbers>

// values starts all zero, which the generators rely on because they add into it with +=.
PeriodicField::PeriodicField(int columns, int rows)
    : width(columns), height(rows), values(size_t(columns) * size_t(rows))
{}

namespace {

size_t Wrap(int i, int period)
{
    // Most lookups fall inside the first period: skip the division there.
    if (i >= 0 && i < period)
        return size_t(i);
    // The remainder keeps the sign of i, so negatives need one period added: Wrap(-1, 8) gives 7
    // and Wrap(17, 8) gives 1.
    i %= period;
    return size_t(i < 0 ? i + period : i);
}

}  // namespace

size_t PeriodicField::Index(int x, int y) const
{
    return Wrap(y, height) * size_t(width) + Wrap(x, width);
}

float PeriodicField::Sample(float x, float y) const
{
    const float fx = std::floor(x), fy = std::floor(y);
    const float tx = x - fx, ty = y - fy;
    const size_t x0 = Wrap(int(fx), width), y0 = Wrap(int(fy), height);
    // The right and lower neighbours wrap to 0 past the last column or row: with width 8, x =
    // -0.25 gives x0 = 7, x1 = 0 and tx = 0.75.
    const size_t x1 = x0 + 1 == size_t(width) ? 0 : x0 + 1, y1 = y0 + 1 == size_t(height) ? 0 : y0 + 1;
    const float* top = &values[y0 * size_t(width)];
    const float* bottom = &values[y1 * size_t(width)];
    const float upper = top[x0] + (top[x1] - top[x0]) * tx;
    const float lower = bottom[x0] + (bottom[x1] - bottom[x0]) * tx;
    return upper + (lower - upper) * ty;
}

float Hash(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The low 24 bits over 2^24 give steps of 2^-24 and stay below 1.
    return float(h & 0xffffff) / float(0x1000000);
}

PeriodicField FractalNoise(int width, int height, int firstCells, int octaves, uint32_t seed)
{
    PeriodicField field(width, height);
    float amplitude = 1, total = 0;
    // Each octave halves the lattice spacing and the amplitude; the loop also ends once cells
    // reaches 0.
    for (int octave = 0, cells = firstCells; octave < octaves && cells >= 1; ++octave, cells /= 2) {
        const int columns = width / cells, rows = height / cells;  // lattice points per period
        // Lattice indices wrap by columns and rows, so the corner past the last lattice point is
        // the first one again and the octave repeats with the field; each octave hashes with its
        // own seed.
        const auto corner = [&](int cx, int cy) { return Hash(cx % columns, cy % rows, seed + uint32_t(octave)); };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int lx = x / cells, ly = y / cells;
                float tx = float(x % cells) / float(cells), ty = float(y % cells) / float(cells);
                // Smoothstep weights give zero slope at lattice points, so cell edges show no
                // creases.
                tx = tx * tx * (3 - 2 * tx);
                ty = ty * ty * (3 - 2 * ty);
                const float top = corner(lx, ly) + (corner(lx + 1, ly) - corner(lx, ly)) * tx;
                const float bottom = corner(lx, ly + 1) + (corner(lx + 1, ly + 1) - corner(lx, ly + 1)) * tx;
                field.At(x, y) += amplitude * (top + (bottom - top) * ty);
            }
        total += amplitude;
        amplitude *= 0.5f;
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            field.At(x, y) /= total;
    return field;
}

PeriodicField WaveHeights(int width, int height, uint32_t seed)
{
    constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
    PeriodicField heights(width, height);
    std::vector<float> sinX(static_cast<size_t>(width)), cosX(static_cast<size_t>(width));
    std::vector<float> sinY(static_cast<size_t>(height)), cosY(static_cast<size_t>(height));
    for (int i = 0; i < 10; ++i) {
        // A whole number of crests across each period keeps the waves periodic.
        const float angle = kTwoPi * Hash(i, 0, seed);
        const float crests = 9 + 14 * Hash(i, 1, seed);  // per height's worth of cells
        // kx counts whole waves across the width and ky across the height, so sin(fx * x) and
        // sin(fy * y) return to their start after one period.
        const float kx = std::round(crests * std::cos(angle) * float(width) / float(height));
        const float ky = std::round(crests * std::sin(angle));
        const float fx = kTwoPi * kx / float(width), fy = kTwoPi * ky / float(height);
        const float length = std::hypot(fx, fy) * float(height) / kTwoPi;
        // Shorter waves are flatter: about 16 crests per height's worth with height 1024 gives an
        // amplitude of about 1024 / 256 = 4 cells.
        const float amplitude = float(height) / std::max(1.0f, length * length);
        const float phase = kTwoPi * Hash(i, 2, seed);
        // sin(a + b) from tables of a across and b down, instead of a sine per cell.
        for (int x = 0; x < width; ++x)
            sinX[size_t(x)] = std::sin(fx * float(x) + phase), cosX[size_t(x)] = std::cos(fx * float(x) + phase);
        for (int y = 0; y < height; ++y)
            sinY[size_t(y)] = std::sin(fy * float(y)), cosY[size_t(y)] = std::cos(fy * float(y));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                heights.At(x, y) += amplitude * (sinX[size_t(x)] * cosY[size_t(y)] + cosX[size_t(x)] * sinY[size_t(y)]);
    }
    return heights;
}

namespace {

// A 3 x 3 binomial blur.
PeriodicField Softened(const PeriodicField& field)
{
    PeriodicField soft(field.Width(), field.Height());
    for (int y = 0; y < field.Height(); ++y)
        for (int x = 0; x < field.Width(); ++x) {
            float v = 4 * field.At(x, y);
            // Weights 4, 2 and 1 sum to 16; At wraps the neighbours, so the blur crosses the seam
            // too.
            v += 2 * (field.At(x - 1, y) + field.At(x + 1, y) + field.At(x, y - 1) + field.At(x, y + 1));
            v += field.At(x - 1, y - 1) + field.At(x + 1, y - 1) + field.At(x - 1, y + 1) + field.At(x + 1, y + 1);
            soft.At(x, y) = v / 16;
        }
    return soft;
}

}  // namespace

PeriodicField Caustics(const PeriodicField& heights)
{
    const int width = heights.Width(), height = heights.Height();
    // How far a ray moves per unit of slope: enough that neighbouring rays
    // cross and fold the light into lines.
    const float travel = 0.016f * float(height);
    PeriodicField light(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Central differences read through the wrap, so slopes at the border use the opposite
            // edge.
            const float dx = (heights.At(x + 1, y) - heights.At(x - 1, y)) / 2;
            const float dy = (heights.At(x, y + 1) - heights.At(x, y - 1)) / 2;
            const float lx = float(x) - travel * dx, ly = float(y) - travel * dy;
            const float fx = std::floor(lx), fy = std::floor(ly);
            const float tx = lx - fx, ty = ly - fy;
            const int ix = int(fx), iy = int(fy);
            // Bilinear splat: the four weights sum to 1, so each ray adds exactly one unit, and At
            // wraps rays landing outside the grid.
            light.At(ix, iy) += (1 - tx) * (1 - ty);
            light.At(ix + 1, iy) += tx * (1 - ty);
            light.At(ix, iy + 1) += (1 - tx) * ty;
            light.At(ix + 1, iy + 1) += tx * ty;
        }
    // Two soft passes take the graininess of single rays, lined up on their
    // grid, out of the dim parts; then the sharpest folds are held back so
    // that they glow rather than glare.
    PeriodicField soft = Softened(Softened(light));
    // Summing in double keeps rounding small over a large grid.
    double sum = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // 1 - exp(-0.55 v) compresses piled-up light: v = 1 gives about 0.42, v = 4 about
            // 0.89, and nothing exceeds 1.
            soft.At(x, y) = 1 - std::exp(-0.55f * soft.At(x, y));
            sum += soft.At(x, y);
        }
    const float mean = float(sum / (double(width) * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            soft.At(x, y) /= mean;
    return soft;
}
