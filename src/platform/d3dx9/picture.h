// A decoded picture and, when a file cannot be used, why: the texture loader
// reports the reason on one line of stderr.
#pragma once

#include <cstdint>
#include <vector>

struct Picture {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint32_t> pixels;  // 0xFFRRGGBB, rows top to bottom
};

enum class PictureFault { None, Missing, Unreadable, NotAPicture, Corrupt, TooLarge, OutOfMemory };

struct PictureReport {
    PictureFault fault = PictureFault::None;
    char reason[200] = {};  // "corrupt at byte 1234 (Premature end of JPEG file)"
};

// A report of `fault` with a printf-style reason. Never allocates, so that it
// can also report a failed allocation.
[[gnu::format(printf, 2, 3)]] PictureReport Fault(PictureFault fault, const char* format, ...);

// A decoded picture holds at most 40 megapixels (160 MB); a larger one is
// refused as too large (a JPEG counts at its smallest decoded scale, 1/8).
constexpr unsigned long long kPictureMaxPixels = 40ull << 20;

// Sizes the pixel array for width x height; false when memory runs out.
bool AllocatePixels(Picture* picture, unsigned width, unsigned height);

// Averages blocks of n x n pixels, the smallest n that brings both sides
// within maxSide; a picture that already fits is left alone.
void ShrinkToFit(Picture* picture, unsigned maxSide);
