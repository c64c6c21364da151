// Saving a picture as a JPEG file, for the programs that generate pictures at
// build time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes `width` x `height` pixels of 8-bit RGB, top row first, at `quality`
// (1 to 100). False when the file cannot be written.
bool WriteJpeg(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, int quality);
