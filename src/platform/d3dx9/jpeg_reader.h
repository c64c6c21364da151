// Decodes a JPEG file (baseline or progressive; colour, grey, CMYK or YCCK)
// into 32-bit RGB pixels, reduced in the decoder to fit a given side.
#pragma once

#include <cstdio>

#include "platform/d3dx9/picture.h"

// A progressive picture keeps every coefficient in memory while it decodes;
// one that needs more than this is refused as too large.
constexpr long kJpegMaxDecodeBytes = 256L << 20;

// Reads `file` from its start. Neither side of the result exceeds maxSide:
// larger pictures are reduced by the decoder's own 1/8 to 7/8 scaling, and
// averaged further when 1/8 is not enough.
PictureReport ReadJpeg(std::FILE* file, unsigned maxSide, Picture* picture);
