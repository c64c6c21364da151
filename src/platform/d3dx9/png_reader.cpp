#include "platform/d3dx9/png_reader.h"

#include <algorithm>

#include <png.h>

namespace {

// Over black: each colour channel scaled by the pixel's alpha.
void DropAlpha(Picture* picture)
{
    for (uint32_t& pixel : picture->pixels) {
        const uint32_t alpha = pixel >> 24;
        uint32_t opaque = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
            opaque |= (((pixel >> shift & 0xFF) * alpha + 127) / 255) << shift;
        pixel = opaque;
    }
}

// Averages blocks of factor x factor pixels, in place: every block is read
// before the pixel it becomes is written over it.
void Shrink(Picture* picture, unsigned factor)
{
    const unsigned width = std::max(picture->width / factor, 1u);
    const unsigned height = std::max(picture->height / factor, 1u);
    for (unsigned y = 0; y < height; ++y) {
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
            uint32_t average = 0xFF000000u;
            for (int channel = 0; channel < 3; ++channel)
                average |= static_cast<uint32_t>((sums[channel] + count / 2) / count) << (8 * channel);
            picture->pixels[size_t{y} * width + x] = average;
        }
    }
    picture->width = width;
    picture->height = height;
    picture->pixels.resize(size_t{width} * height);
}

}  // namespace

PictureReport ReadPng(std::FILE* file, unsigned maxSide, Picture* picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&image, file))
        return Fault(PictureFault::Corrupt, "corrupt at byte %ld (%s)", std::ftell(file), image.message);
    // Editors write 16-bit files in sRGB; taken as linear they would come out pale.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    const unsigned width = image.width;
    const unsigned height = image.height;
    if (static_cast<unsigned long long>(width) * height > kPngMaxPixels) {
        png_image_free(&image);
        return Fault(PictureFault::TooLarge, "too large (%u x %u pixels)", width, height);
    }
    if (!AllocatePixels(picture, width, height)) {
        png_image_free(&image);
        return Fault(PictureFault::OutOfMemory, "out of memory (%u x %u pixels)", width, height);
    }
    image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
    if (!png_image_finish_read(&image, nullptr, picture->pixels.data(), static_cast<png_int_32>(width * 4), nullptr))
        return Fault(PictureFault::Corrupt, "corrupt at byte %ld (%s)", std::ftell(file), image.message);
    DropAlpha(picture);
    const unsigned factor = (std::max(width, height) + maxSide - 1) / maxSide;
    if (factor > 1)
        Shrink(picture, factor);
    return PictureReport{};
}
