// Decodes a PNG file of any kind (palette, grey, colour, with or without
// alpha, 8 or 16 bits, interlaced or not) into 32-bit RGB pixels, reduced by
// averaging to fit a given side.
#pragma once

#include <cstdio>

#include "platform/d3dx9/picture.h"

// Reads `file` from its start. The whole picture is decoded at once, so one
// of more than kPictureMaxPixels is refused. Transparent parts are laid over
// black, as the texture has no alpha. Neither side of the result exceeds
// maxSide.
PictureReport ReadPng(std::FILE* file, unsigned maxSide, Picture* picture);
