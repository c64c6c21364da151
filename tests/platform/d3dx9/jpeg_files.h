// Writing small JPEG files for the loader's tests: good pictures and broken ones.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

// 0xRRGGBB of the pixel at (x, y).
using PixelSource = std::function<uint32_t(unsigned x, unsigned y)>;

// JPEG bytes of a width x height picture, best quality so flat areas keep their colour.
inline std::vector<unsigned char> EncodeJpeg(unsigned width, unsigned height, const PixelSource& pixel,
                                             bool grey = false)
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
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(size_t{width} * 3);
    while (info.next_scanline < height) {
        for (unsigned x = 0; x < width; ++x) {
            const uint32_t rgb = pixel(x, info.next_scanline);
            if (grey) {
                row[x] = static_cast<unsigned char>(rgb & 0xFF);
            } else {
                row[3 * x] = static_cast<unsigned char>(rgb >> 16);
                row[3 * x + 1] = static_cast<unsigned char>(rgb >> 8);
                row[3 * x + 2] = static_cast<unsigned char>(rgb);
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
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quib-d3dx9-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};
