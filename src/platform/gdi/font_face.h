// A FreeType face at one pixel size, chosen through fontconfig, with GDI's
// cell metrics: text cells are ascent + descent high and advance by whole pixels.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/gdi/gdi_objects.h"

struct FontRequest {
    std::string face;  // empty: the system's sans-serif face
    int height;        // GDI meaning: < 0 character height, > 0 cell height, 0 default
    int weight;
    bool italic;
    bool antialiased;
};

// Coverage of one rendered glyph, 0..255, relative to the pen on the baseline.
struct GlyphCoverage {
    int left;
    int top;
    int width;
    int height;
    int pitch;
    const unsigned char* rows;
    bool mono;  // one bit per pixel
};

struct GdiFont : HGDIOBJ__ {
    ~GdiFont() override;

    int ascent = 0;
    int descent = 0;
    int CellHeight() const { return ascent + descent; }
    // Advance of one byte of text, in whole pixels.
    int Advance(unsigned char byte);
    // Valid until the next call on this font; nullopt when nothing is drawn.
    std::optional<GlyphCoverage> Render(unsigned char byte);

    struct Impl;
    std::unique_ptr<Impl> impl;
    std::array<int, 256> advances{};
    std::array<bool, 256> advanceKnown{};
};

// Null when no face can be found or loaded.
std::unique_ptr<GdiFont> OpenFont(const FontRequest& request);
