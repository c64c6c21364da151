// The pictures tools/preview_bitmap draws at build time: the preview bitmap
// (palette indices, rows top to bottom, and a palette of RGB() values) and the
// program's icon (0xAARRGGBB, rows top to bottom).
#pragma once

constexpr int kPreviewBitmapWidth = 152;
constexpr int kPreviewBitmapHeight = 112;
constexpr int kPreviewBitmapColours = 256;
constexpr int kProgramIconSize = 32;

extern const unsigned char kPreviewBitmapPixels[kPreviewBitmapWidth * kPreviewBitmapHeight];
extern const unsigned int kPreviewBitmapPalette[kPreviewBitmapColours];
extern const unsigned int kProgramIconPixels[kProgramIconSize * kProgramIconSize];
