// Pictures the program will load once its device exists can be decoded before,
// on a thread of their own, while the main thread starts the graphics driver
// and the window. D3DXCreateTextureFromFileA then takes a path's picture from
// here, waiting for it if it is still decoding; a picture the device takes at
// another size, or a file that fails, is read again there as usual. A new call
// replaces the pictures of the last that were not taken.
#pragma once

#include <string>
#include <vector>

void ReadPicturesAhead(const std::vector<std::string>& paths);
