/*
 * Decodes a PNG through libpng's simplified png_image interface straight into the picture's pixel
 * array, then lays alpha over black and shrinks the result to the requested side. The pixel limit
 * is checked from the header before any pixel memory is claimed, and each early return frees the
 * libpng image state.
 */
#include "platform/d3dx9/png_reader.h"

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

}  // namespace

PictureReport ReadPng(std::FILE* file, unsigned maxSide, Picture* picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // ftell gives how far libpng had read when it gave up.
    if (!png_image_begin_read_from_stdio(&image, file))
        return Fault(PictureFault::Corrupt, "corrupt at byte %ld (%s)", std::ftell(file), image.message);
    // Editors write 16-bit files in sRGB; taken as linear they would come out pale.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    const unsigned width = image.width;
    const unsigned height = image.height;
    // The product is taken in 64 bits so two large sides cannot wrap before the comparison.
    if (static_cast<unsigned long long>(width) * height > kPictureMaxPixels) {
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
    ShrinkToFit(picture, maxSide);
    return PictureReport{};
}
