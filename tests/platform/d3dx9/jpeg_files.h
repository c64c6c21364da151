// Writing small JPEG files for the loader's tests: every kind cameras and
// editors write, and broken ones.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>

// 0xRRGGBB of the pixel at (x, y).
using PixelSource = std::function<uint32_t(unsigned x, unsigned y)>;

enum class JpegColours { Rgb, Grey, Cmyk, Ycck };

struct JpegOptions {
    JpegColours colours = JpegColours::Rgb;
    bool progressive = false;
    // CMYK files: with the Adobe marker ink is stored inverted (255 = none), as
    // Photoshop writes it; without it, as plain ink amounts.
    bool adobeMarker = true;
};

// The four samples of an RGB colour as a CMYK file stores them.
inline void CmykSamples(uint32_t rgb, bool inverted, unsigned char* out)
{
    const unsigned r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    const unsigned k = 255 - std::max({r, g, b});
    const unsigned white = 255 - k;
    const unsigned ink[4] = {white ? (white - r) * 255 / white : 0, white ? (white - g) * 255 / white : 0,
                             white ? (white - b) * 255 / white : 0, k};
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(inverted ? 255 - ink[i] : ink[i]);
}

// JPEG bytes of a width x height picture, best quality so flat areas keep their colour.
inline std::vector<unsigned char> EncodeJpeg(unsigned width, unsigned height, const PixelSource& pixel,
                                             JpegOptions options = {})
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    const bool grey = options.colours == JpegColours::Grey;
    const bool cmyk = options.colours == JpegColours::Cmyk || options.colours == JpegColours::Ycck;
    info.input_components = grey ? 1 : cmyk ? 4 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    if (cmyk) {
        jpeg_set_colorspace(&info, options.colours == JpegColours::Ycck ? JCS_YCCK : JCS_CMYK);
        info.write_Adobe_marker = options.adobeMarker;
    }
    jpeg_set_quality(&info, 100, TRUE);
    if (options.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    const unsigned components = static_cast<unsigned>(info.input_components);
    std::vector<unsigned char> row(size_t{width} * components);
    while (info.next_scanline < height) {
        for (unsigned x = 0; x < width; ++x) {
            const uint32_t rgb = pixel(x, info.next_scanline);
            unsigned char* out = &row[size_t{x} * components];
            if (grey) {
                out[0] = static_cast<unsigned char>(rgb & 0xFF);
            } else if (cmyk) {
                CmykSamples(rgb, options.adobeMarker, out);
            } else {
                out[0] = static_cast<unsigned char>(rgb >> 16);
                out[1] = static_cast<unsigned char>(rgb >> 8);
                out[2] = static_cast<unsigned char>(rgb);
            }
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<unsigned char> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// Four flat quadrants: red top left, green top right, blue bottom left, white bottom right.
inline uint32_t Quadrants(unsigned x, unsigned y, unsigned width, unsigned height)
{
    const bool right = x >= width / 2;
    const bool low = y >= height / 2;
    return low ? (right ? 0xFFFFFFu : 0x0000FFu) : (right ? 0x00FF00u : 0xFF0000u);
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder under the temporary directory, removed with the object.
// A death test's child runs the test again from its start and ends without
// running destructors: it works in the folder of the test that started it,
// which that test removes.
class TempFolder {
public:
    TempFolder()
    {
        const char* parents = std::getenv(kVariable);
        if (parents != nullptr && !GTEST_FLAG_GET(internal_run_death_test).empty()) {
            path = parents;
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "quib-d3dx9-XXXXXX").string();
        path = mkdtemp(pattern.data());
        owned = true;
        setenv(kVariable, path.c_str(), 1);
    }
    ~TempFolder()
    {
        if (!owned)
            return;
        unsetenv(kVariable);
        std::filesystem::remove_all(path);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path / name; }

private:
    static constexpr const char* kVariable = "QUIB_TEST_DEATH_TEST_FOLDER";
    std::filesystem::path path;
    bool owned = false;
};
