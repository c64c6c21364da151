// Decodes a JPEG file straight through libjpeg, as the reference the
// rendered pictures are compared with.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

struct JpegPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    // Nearest pixel at texture coordinates u, v in [0, 1]; channel 0..2.
    int At(float u, float v, int channel) const
    {
        int x = std::min(width - 1, std::max(0, int(u * float(width))));
        int y = std::min(height - 1, std::max(0, int(v * float(height))));
        return rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(channel)];
    }
};

// Empty on any failure (libjpeg's own error exit is not used for files the
// build itself wrote).
inline JpegPicture ReadJpeg(const std::string& path)
{
    JpegPicture picture;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return picture;
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    picture.width = int(info.output_width);
    picture.height = int(info.output_height);
    picture.rgb.resize(size_t(picture.width) * size_t(picture.height) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = picture.rgb.data() + size_t(info.output_scanline) * size_t(picture.width) * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return picture;
}
