// Decodes a JPEG file into 32-bit pixels for the texture loader.
#pragma once

#include <cstdint>
#include <vector>

// Larger pictures are refused rather than decoded: nothing the program shows needs them,
// and a crafted header could otherwise ask for gigabytes.
constexpr unsigned kJpegMaxSide = 8192;

struct JpegImage {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint32_t> pixels;  // 0xFFRRGGBB, rows top to bottom
};

// False for a missing, unreadable, empty, truncated, corrupt or oversized file;
// *image is left empty then.
bool ReadJpegFile(const char* path, JpegImage* image);
