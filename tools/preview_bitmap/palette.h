// Reduces a picture to 8 bits with a palette: median cut for the palette,
// error diffusion for the pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "creature_picture.h"

struct IndexedPicture {
    std::vector<uint8_t> indices;
    std::vector<uint32_t> palette;  // 0x00BBGGRR
};

IndexedPicture Quantise(const Picture& picture, int colourCount);
