// Writing small PNG files of every kind for the loader's tests.
#pragma once

#include <cstdint>
#include <vector>

#include <png.h>

#include "platform/d3dx9/jpeg_files.h"

struct PngOptions {
    int colourType = PNG_COLOR_TYPE_RGB;  // also GRAY, GRAY_ALPHA, RGB_ALPHA, PALETTE
    int bitDepth = 8;                     // 16 for GRAY, RGB and the alpha types
    bool interlaced = false;
    uint8_t alpha = 255;  // of every pixel, for the alpha types
};

// PNG bytes of a width x height picture. A palette picture holds up to 256
// distinct colours, in the order they first appear.
inline std::vector<unsigned char> EncodePng(unsigned width, unsigned height, const PixelSource& pixel,
                                            PngOptions options = {})
{
    std::vector<unsigned char> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &bytes,
        [](png_structp writer, png_bytep data, size_t length) {
            auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(writer));
            out->insert(out->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, options.bitDepth, options.colourType,
                 options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);

    std::vector<png_color> palette;
    const auto paletteIndex = [&palette](uint32_t rgb) {
        const png_color colour{static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8),
                               static_cast<png_byte>(rgb)};
        for (size_t i = 0; i < palette.size(); ++i) {
            if (palette[i].red == colour.red && palette[i].green == colour.green && palette[i].blue == colour.blue)
                return static_cast<unsigned char>(i);
        }
        palette.push_back(colour);
        return static_cast<unsigned char>(palette.size() - 1);
    };

    const bool grey = (options.colourType & PNG_COLOR_MASK_COLOR) == 0;
    const bool alpha = (options.colourType & PNG_COLOR_MASK_ALPHA) != 0;
    const unsigned samples = options.colourType == PNG_COLOR_TYPE_PALETTE ? 1 : (grey ? 1 : 3) + (alpha ? 1 : 0);
    const unsigned sampleBytes = options.bitDepth == 16 ? 2 : 1;
    std::vector<std::vector<unsigned char>> rows(height,
                                                 std::vector<unsigned char>(size_t{width} * samples * sampleBytes));
    for (unsigned y = 0; y < height; ++y) {
        unsigned char* out = rows[y].data();
        for (unsigned x = 0; x < width; ++x) {
            const uint32_t rgb = pixel(x, y);
            // A fixed array, not a vector: pictures of tens of millions of
            // pixels are made in the sanitizer build too.
            unsigned values[4];
            unsigned count = 0;
            if (options.colourType == PNG_COLOR_TYPE_PALETTE) {
                values[count++] = paletteIndex(rgb);
            } else if (grey) {
                values[count++] = rgb & 0xFF;
            } else {
                values[count++] = rgb >> 16 & 0xFF;
                values[count++] = rgb >> 8 & 0xFF;
                values[count++] = rgb & 0xFF;
            }
            if (alpha)
                values[count++] = options.alpha;
            for (unsigned i = 0; i < count; ++i) {
                // 8-bit v widens to 16-bit v * 257, the same fraction of full scale.
                if (sampleBytes == 2)
                    *out++ = static_cast<unsigned char>(values[i]);
                *out++ = static_cast<unsigned char>(values[i]);
            }
        }
    }
    if (options.colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    std::vector<png_bytep> rowPointers;
    for (auto& row : rows)
        rowPointers.push_back(row.data());
    png_set_rows(png, info, rowPointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}
