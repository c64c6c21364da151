/*
 * Builds fault reports with a formatted reason, sizes a picture's pixel array, and shrinks a
 * decoded picture by block averaging until its larger side fits a limit. Decoders call
 * AllocatePixels before writing any pixel and ShrinkToFit once every pixel is written, and they
 * return a Fault report when either step cannot go on.
 */
#include "platform/d3dx9/picture.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <new>

PictureReport Fault(PictureFault fault, const char* format, ...)
{
    PictureReport report;
    report.fault = fault;
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf cuts a long reason to the 200-byte buffer and still ends it with a terminator.
    std::vsnprintf(report.reason, sizeof report.reason, format, arguments);
    va_end(arguments);
    return report;
}

bool AllocatePixels(Picture* picture, unsigned width, unsigned height)
{
    try {
        // The product is taken in size_t rather than unsigned, so it is never formed in the
        // narrower type first.
        picture->pixels.resize(size_t{width} * height);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The sides change only once the array has been sized.
    picture->width = width;
    picture->height = height;
    return true;
}

// In place: every block is read before the pixel it becomes is written over it.
void ShrinkToFit(Picture* picture, unsigned maxSide)
{
    // Rounded-up division: a 5000 x 3000 picture with maxSide 2048 gives (5000 + 2047) / 2048 = 3,
    // so 3 x 3 blocks and a 1666 x 1000 result.
    const unsigned factor = (std::max(picture->width, picture->height) + maxSide - 1) / maxSide;
    if (factor <= 1)
        return;
    // Leftover columns and rows past width * factor are dropped; the floor of 1 keeps a thin
    // picture one pixel wide, as in 6000 x 2 at factor 3, which becomes 2000 x 1.
    const unsigned width = std::max(picture->width / factor, 1u);
    const unsigned height = std::max(picture->height / factor, 1u);
    for (unsigned y = 0; y < height; ++y) {
        // Only in that floored case does a block run past the picture; the 6000 x 2 example reads
        // rows 0 to 1, not 0 to 2, and count stays above zero.
        const unsigned rowEnd = std::min((y + 1) * factor, picture->height);
        for (unsigned x = 0; x < width; ++x) {
            const unsigned columnEnd = std::min((x + 1) * factor, picture->width);
            uint64_t sums[3] = {};
            uint64_t count = 0;
            for (unsigned sy = y * factor; sy < rowEnd; ++sy) {
                for (unsigned sx = x * factor; sx < columnEnd; ++sx, ++count) {
                    const uint32_t pixel = picture->pixels[size_t{sy} * picture->width + sx];
                    for (int channel = 0; channel < 3; ++channel)
                        sums[channel] += pixel >> (8 * channel) & 0xFF;
                }
            }
            // Alpha is forced opaque, and adding count / 2 rounds each channel average to the
            // nearest value.
            uint32_t average = 0xFF000000u;
            for (int channel = 0; channel < 3; ++channel)
                average |= static_cast<uint32_t>((sums[channel] + count / 2) / count) << (8 * channel);
            picture->pixels[size_t{y} * width + x] = average;
        }
    }
    picture->width = width;
    picture->height = height;
    // Shrinking the array drops everything past the new size; the rows before it already sit at
    // the new stride.
    picture->pixels.resize(size_t{width} * height);
}
