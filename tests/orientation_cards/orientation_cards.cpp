// Writes six orientation cards under the room's picture names as JPEG files
// into the folder given on the command line, for the tests that check which
// picture lands where. Each has its own dominant hue, a word naming its side
// and an arrow toward its top, so that a mirrored or turned picture, in the
// room or in a reflection, is plain to see.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "jpeg_writer.h"

namespace {

struct Rgb {
    float r, g, b;
};

Rgb Scale(Rgb c, float s)
{
    return {c.r * s, c.g * s, c.b * s};
}
Rgb Mix(Rgb a, Rgb b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

class Picture {
public:
    Picture(int columns, int rows) : width(columns), height(rows), pixels(size_t(columns) * rows) {}
    int Width() const { return width; }
    int Height() const { return height; }
    Rgb& At(int x, int y) { return pixels[size_t(y) * width + x]; }
    void Plot(int x, int y, Rgb c)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            At(x, y) = c;
    }
    void Fill(int x0, int y0, int w, int h, Rgb c)
    {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                Plot(x, y, c);
    }
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> out;
        out.reserve(pixels.size() * 3);
        auto byte = [](float v) { return uint8_t(std::clamp(std::lround(v * 255.0f), 0L, 255L)); };
        for (const Rgb& p : pixels) {
            out.push_back(byte(p.r));
            out.push_back(byte(p.g));
            out.push_back(byte(p.b));
        }
        return out;
    }

private:
    int width, height;
    std::vector<Rgb> pixels;
};

// Integer hash: the same "random" value for the same cell on every run and machine.
float Hash(int x, int y, int seed)
{
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ uint32_t(seed) * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return float(h & 0xffffff) / float(0x1000000);
}

// Smooth value noise with cells of the given size.
float Noise(float x, float y, float cell, int seed)
{
    float fx = x / cell, fy = y / cell;
    int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    float tx = fx - ix, ty = fy - iy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
    float c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Stone blocks in offset courses, lit from the water surface above.
void PaintStoneWall(Picture& pic, Rgb stone, int seed)
{
    const int blockW = 64, blockH = 32, mortar = 3;
    for (int y = 0; y < pic.Height(); ++y) {
        int course = y / blockH;
        int shift = (course % 2) * blockW / 2;
        for (int x = 0; x < pic.Width(); ++x) {
            int block = (x + shift) / blockW;
            bool inMortar = (x + shift) % blockW < mortar || y % blockH < mortar;
            float depthLight = 1.05f - 0.35f * float(y) / float(pic.Height());
            float grain = 0.85f + 0.15f * Noise(float(x), float(y), 5.0f, seed) + 0.1f * Hash(block, course, seed);
            Rgb c = inMortar ? Scale(stone, 0.35f) : Scale(stone, grain);
            // A greenish film of algae, thicker toward the floor.
            float algae =
                std::max(0.0f, Noise(float(x), float(y), 40.0f, seed + 1) - 0.55f) * float(y) / float(pic.Height());
            pic.At(x, y) = Scale(Mix(c, Rgb{0.25f, 0.45f, 0.2f}, std::min(1.0f, algae * 2.0f)), depthLight);
        }
    }
}

// Sand with ripples across it and scattered pebbles.
void PaintSandFloor(Picture& pic, int seed)
{
    const Rgb sand{0.86f, 0.76f, 0.5f};
    for (int y = 0; y < pic.Height(); ++y)
        for (int x = 0; x < pic.Width(); ++x) {
            float warp = 12.0f * Noise(float(x), float(y), 48.0f, seed);
            float ripple = 0.5f + 0.5f * std::sin((float(x) + 0.4f * float(y) + warp) * 0.25f);
            float speck = Hash(x, y, seed) > 0.97f ? 0.8f : 1.0f;
            pic.At(x, y) = Scale(sand, (0.8f + 0.2f * ripple) * speck);
        }
    for (int i = 0; i < 40; ++i) {
        int cx = int(Hash(i, 1, seed) * pic.Width()), cy = int(Hash(i, 2, seed) * pic.Height());
        int radius = 2 + int(Hash(i, 3, seed) * 5);
        Rgb pebble = Scale(Rgb{0.55f, 0.5f, 0.45f}, 0.7f + 0.3f * Hash(i, 4, seed));
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (dx * dx + dy * dy <= radius * radius)
                    pic.Plot(cx + dx, cy + dy, pebble);
    }
}

// The water surface seen from below: a net of bright caustic lines.
void PaintWaterSurface(Picture& pic, int seed)
{
    const Rgb water{0.3f, 0.72f, 0.86f}, light{0.92f, 0.98f, 1.0f};
    for (int y = 0; y < pic.Height(); ++y)
        for (int x = 0; x < pic.Width(); ++x) {
            float wx = float(x) + 20.0f * Noise(float(x), float(y), 64.0f, seed);
            float wy = float(y) + 20.0f * Noise(float(x), float(y), 64.0f, seed + 7);
            float a = std::sin(wx * 0.09f) + std::sin(wy * 0.11f) + std::sin((wx + wy) * 0.06f);
            float line = std::max(0.0f, 1.0f - std::fabs(a) * 2.5f);
            pic.At(x, y) = Mix(water, light, line * 0.8f);
        }
}

// 5 x 7 capitals, enough for the six names.
const char* Glyph(char c)
{
    switch (c) {
    case 'A':
        return ".XXX.X...XX...XXXXXXX...XX...XX...X";
    case 'C':
        return ".XXXXX....X....X....X....X.....XXXX";
    case 'E':
        return "XXXXXX....X....XXXX.X....X....XXXXX";
    case 'F':
        return "XXXXXX....X....XXXX.X....X....X....";
    case 'G':
        return ".XXXXX....X....X.XXXX...XX...X.XXX.";
    case 'H':
        return "X...XX...XX...XXXXXXX...XX...XX...X";
    case 'I':
        return ".XXX...X....X....X....X....X...XXX.";
    case 'L':
        return "X....X....X....X....X....X....XXXXX";
    case 'N':
        return "X...XXX..XX.X.XX..XXX...XX...XX...X";
    case 'O':
        return ".XXX.X...XX...XX...XX...XX...X.XXX.";
    case 'R':
        return "XXXX.X...XX...XXXXX.X.X..X..X.X...X";
    case 'S':
        return ".XXXXX....X.....XXX.....X....XXXXX.";
    case 'T':
        return "XXXXX..X....X....X....X....X....X..";
    case 'U':
        return "X...XX...XX...XX...XX...XX...X.XXX.";
    case 'W':
        return "X...XX...XX...XX.X.XX.X.XXX.XXX...X";
    default:
        return nullptr;
    }
}

// Dark-outlined white capitals centred at the top, so they read in any hue.
void PaintWord(Picture& pic, std::string_view word, int scale)
{
    const int advance = 6 * scale;
    int x0 = (pic.Width() - int(word.size()) * advance + scale) / 2;
    int y0 = 2 * scale;
    for (int pass = 0; pass < 2; ++pass) {
        Rgb ink = pass == 0 ? Rgb{0.05f, 0.05f, 0.08f} : Rgb{1, 1, 1};
        int grow = pass == 0 ? scale / 2 : 0;
        for (size_t i = 0; i < word.size(); ++i) {
            const char* bits = Glyph(word[i]);
            for (int gy = 0; gy < 7; ++gy)
                for (int gx = 0; gx < 5; ++gx)
                    if (bits && bits[gy * 5 + gx] == 'X')
                        pic.Fill(x0 + int(i) * advance + gx * scale - grow, y0 + gy * scale - grow, scale + 2 * grow,
                                 scale + 2 * grow, ink);
        }
    }
}

// An arrow near the left edge pointing to the picture's top.
void PaintUpArrow(Picture& pic)
{
    const int height = pic.Height() * 3 / 5, headHeight = height / 3, headHalfWidth = height / 5;
    const int cx = pic.Height() / 8, top = (pic.Height() - height) / 2, shaftHalf = headHalfWidth / 3;
    for (int pass = 0; pass < 2; ++pass) {
        Rgb ink = pass == 0 ? Rgb{0.05f, 0.05f, 0.08f} : Rgb{1.0f, 0.95f, 0.3f};
        int grow = pass == 0 ? 3 : 0;
        for (int y = top - grow; y < top + height + grow; ++y) {
            int half = y < top + headHeight ? (y - top + grow) * headHalfWidth / headHeight : shaftHalf + grow;
            for (int x = cx - half; x <= cx + half; ++x)
                pic.Plot(x, y, ink);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";

    // The room is 500 long in x and 250 in y and z: the walls along x and the
    // floor and ceiling are twice as wide as they are high.
    struct Side {
        const char* file;
        const char* word;
        int width, height;
        Rgb stone;  // unused for floor and ceiling
    };
    const Side sides[] = {
        {"kita.jpg", "NORTH", 512, 256, {0.85f, 0.3f, 0.25f}},    // coral red
        {"minami.jpg", "SOUTH", 512, 256, {0.25f, 0.35f, 0.9f}},  // deep blue
        {"higashi.jpg", "EAST", 256, 256, {0.3f, 0.78f, 0.3f}},   // green
        {"nishi.jpg", "WEST", 256, 256, {0.72f, 0.3f, 0.78f}},    // purple
        {"yuka.jpg", "FLOOR", 512, 256, {}},                      // sand
        {"tenjo.jpg", "CEILING", 512, 256, {}},                   // water surface
    };
    int seed = 1;
    for (const Side& side : sides) {
        Picture pic(side.width, side.height);
        std::string_view word = side.word;
        if (word == "FLOOR")
            PaintSandFloor(pic, seed);
        else if (word == "CEILING")
            PaintWaterSurface(pic, seed);
        else
            PaintStoneWall(pic, side.stone, seed);
        PaintWord(pic, word, 6);
        PaintUpArrow(pic);
        if (!WriteJpeg(folder + side.file, pic.Width(), pic.Height(), pic.Bytes(), 92)) {
            std::fprintf(stderr, "orientation_cards: cannot write %s%s\n", folder.c_str(), side.file);
            return 1;
        }
        ++seed;
    }
    return 0;
}
