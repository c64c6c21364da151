// Reads a picture file, JPEG or PNG as its content says, whatever its name.
#pragma once

#include "platform/d3dx9/picture.h"

// Neither side of the result exceeds maxSide (larger pictures are reduced).
// On failure *picture is left empty and the report says why.
PictureReport ReadPictureFile(const char* path, unsigned maxSide, Picture* picture);
