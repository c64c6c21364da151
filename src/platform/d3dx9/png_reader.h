// Decodes a PNG file of any kind (palette, grey, colour, with or without
// alpha, 8 or 16 bits, interlaced or not) into 32-bit RGB pixels, reduced by
// averaging to fit a given side.
#pragma once

#include <cstdio>

#include "platform/d3dx9/picture.h"

// The whole picture is decoded at once, four bytes a pixel; larger files are
// refused as too large (8192 x 8192 takes 256 MB).
constexpr unsigned long long kPngMaxPixels = 8192ull * 8192ull;

// Reads `file` from its start. Transparent parts are laid over black, as the
// texture has no alpha. Neither side of the result exceeds maxSide.
PictureReport ReadPng(std::FILE* file, unsigned maxSide, Picture* picture);
