/*
 * Opens a FreeType face for a GDI-style font request and gives it GDI cell metrics. ResolveFace
 * asks fontconfig for the best scalable file, and notes whether that face is already bold or
 * italic. OpenFont loads the face and sets emboldening and slanting only for the styles the file
 * lacks. It then sizes the face so that ascent plus descent fill the requested cell.
 * GdiFont::Impl::Load is the single path that puts a glyph into the face's slot, and both Advance
 * and Render go through it, so each call replaces the glyph the previous call left there.
 */
#include "platform/gdi/font_face.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdlib>

namespace {

// One FreeType library for the process, kept to the end: fonts still alive
// are freed during static destruction, in no order this file controls.
FT_Library Library()
{
    // Initialised once on first use; if FreeType fails to start, the null result stays cached and
    // every later call returns null without retrying.
    static FT_Library library = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return library;
}

// The font file and face index fontconfig chose, plus whether that face is bold or italic by
// design, so OpenFont synthesises only a missing style.
struct FaceFile {
    std::string path;
    int index = 0;
    bool bold = false;
    bool italic = false;
};

std::optional<FaceFile> ResolveFace(const FontRequest& request)
{
    // fontconfig's configuration is only released by FcFini; nothing else in
    // the process uses fontconfig, so it goes at exit.
    static const bool releasedAtExit = std::atexit(FcFini) == 0;
    (void)releasedAtExit;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return std::nullopt;
    // An empty face name falls back to the generic sans-serif family.
    const std::string family = request.face.empty() ? "sans-serif" : request.face;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // A weight of 0 (FW_DONTCARE) is treated as FW_NORMAL, then converted from the 100 to 900
    // GDI/OpenType scale to fontconfig's own weight scale.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(request.weight > 0 ? request.weight : FW_NORMAL));
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Only scalable faces are asked for, because OpenFont rejects bitmap-only faces.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Configuration substitution must come before the default substitution and before FcFontMatch,
    // or aliases and defaults are not applied to the match.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    // The query pattern is freed whether or not a match was found.
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return std::nullopt;

    std::optional<FaceFile> file;
    FcChar8* path = nullptr;
    // A match without a file path yields nullopt, and OpenFont then returns null.
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        // The path points into the match pattern's storage, so it is copied into the string before
        // the match is destroyed.
        file = FaceFile{reinterpret_cast<const char*>(path)};
        // If the match has no index, index stays 0, the first face in the file.
        FcPatternGetInteger(match, FC_INDEX, 0, &file->index);
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        // Demibold or heavier counts as bold, so a bold request against such a face is not
        // emboldened again.
        file->bold = weight >= FC_WEIGHT_DEMIBOLD;
        // Any slant other than roman, whether italic or oblique, counts as already slanted.
        file->italic = slant != FC_SLANT_ROMAN;
    }
    FcPatternDestroy(match);
    return file;
}

// Windows sizes cells by the OS/2 table's win ascent and descent.
void DesignAscentDescent(FT_Face face, double& ascent, double& descent)
{
    // Values are in font design units. When there is no OS/2 table, or its win ascent and descent
    // are both 0, the hhea ascender and descender are used instead; the descender is negative
    // there, so it is negated.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    } else {
        ascent = face->ascender;
        descent = -face->descender;
    }
}

}  // namespace

// Holds the face, which GdiFont's destructor frees, and the synthesis and rendering choices that
// Load applies to every glyph.
struct GdiFont::Impl {
    FT_Face face = nullptr;
    bool emboldened = false;
    bool slanted = false;
    bool antialiased = true;

    // FT_Load_Char maps the byte through the face's charmap; Unicode code points 0 to 255 are the
    // same as ISO 8859-1. The glyph replaces whatever the face's slot held before.
    FT_Error Load(unsigned char byte, bool render)
    {
        // Bytes are read as ISO 8859-1.
        FT_Int32 flags = antialiased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
        FT_Error error = FT_Load_Char(face, byte, flags);
        if (error != 0)
            return error;
        // Slanting and emboldening are applied to the loaded outline before rendering, so the
        // bitmap and the advance Advance reads both include the synthetic style.
        if (slanted)
            FT_GlyphSlot_Oblique(face->glyph);
        if (emboldened)
            FT_GlyphSlot_Embolden(face->glyph);
        // Glyphs that load as bitmaps are already rendered and are left as they are.
        if (render && face->glyph->format != FT_GLYPH_FORMAT_BITMAP)
            error = FT_Render_Glyph(face->glyph, antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO);
        return error;
    }
};

GdiFont::~GdiFont()
{
    if (impl && impl->face != nullptr)
        FT_Done_Face(impl->face);
}

// Cached per byte value. advance.x is in 26.6 fixed point, and adding 32 before the shift rounds
// to the nearest pixel: 583/64 ≈ 9.11 gives (583 + 32) >> 6 = 9. A byte whose glyph fails to load
// is cached as advance 0.
int GdiFont::Advance(unsigned char byte)
{
    if (!advanceKnown[byte]) {
        advances[byte] = impl->Load(byte, false) == 0 ? static_cast<int>((impl->face->glyph->advance.x + 32) >> 6) : 0;
        advanceKnown[byte] = true;
    }
    return advances[byte];
}

std::optional<GlyphCoverage> GdiFont::Render(unsigned char byte)
{
    // The coverage returned points into the face's glyph slot, so any later Load, including an
    // uncached Advance, overwrites it.
    if (impl->Load(byte, true) != 0)
        return std::nullopt;
    const FT_GlyphSlot slot = impl->face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // A glyph with no pixels, such as a space, yields nullopt, and callers then draw nothing for
    // it.
    if (bitmap.width == 0 || bitmap.rows == 0)
        return std::nullopt;
    return GlyphCoverage{
        slot->bitmap_left, slot->bitmap_top, static_cast<int>(bitmap.width),         static_cast<int>(bitmap.rows),
        bitmap.pitch,      bitmap.buffer,    bitmap.pixel_mode == FT_PIXEL_MODE_MONO};
}

std::unique_ptr<GdiFont> OpenFont(const FontRequest& request)
{
    FT_Library library = Library();
    if (library == nullptr)
        return nullptr;
    const std::optional<FaceFile> file = ResolveFace(request);
    if (!file)
        return nullptr;

    // impl is attached before the face is opened, so GdiFont's destructor frees the face on every
    // later early return.
    auto font = std::make_unique<GdiFont>();
    font->impl = std::make_unique<GdiFont::Impl>();
    GdiFont::Impl& impl = *font->impl;
    if (FT_New_Face(library, file->path.c_str(), file->index, &impl.face) != 0) {
        // Reset so that the destructor has no face to free.
        impl.face = nullptr;
        return nullptr;
    }
    if (!FT_IS_SCALABLE(impl.face))
        return nullptr;
    // Bold is synthesised for weights from 600 upward only when the chosen face is not itself
    // bold; for example, weight 700 against a regular face sets emboldened.
    impl.emboldened = request.weight >= FW_BOLD - 100 && !file->bold;
    impl.slanted = request.italic && !file->italic;
    impl.antialiased = request.antialiased;

    double designAscent = 0;
    double designDescent = 0;
    DesignAscentDescent(impl.face, designAscent, designDescent);
    const double unitsPerEm = impl.face->units_per_EM;
    // A positive height is the whole cell, a negative one the em; 0 asks for
    // the default cell of 16 pixels.
    const int cell = request.height == 0 ? 16 : std::abs(request.height);
    // For a positive height the em is scaled so that win ascent plus descent fill the cell. With
    // 2048 units per em and 1854 + 434 = 2288 design units, a cell of 16 gives 16 × 2048 / 2288 ≈
    // 14.32 pixels per em.
    const double emPixels = request.height < 0 ? cell : cell * unitsPerEm / (designAscent + designDescent);
    // The size is in 26.6 points at 72 dpi, where one point is one pixel; 14.32 × 64 rounds to
    // 917.
    if (FT_Set_Char_Size(impl.face, 0, static_cast<FT_F26Dot6>(std::lround(emPixels * 64)), 72, 72) != 0)
        return nullptr;
    // Rounded up, so that hinted descenders stay inside the cell; a cell
    // height asked for is kept exactly.
    font->ascent = static_cast<int>(std::ceil(designAscent * emPixels / unitsPerEm - 0.01));
    font->descent = request.height > 0 ? cell - font->ascent
                                       : static_cast<int>(std::ceil(designDescent * emPixels / unitsPerEm - 0.01));
    return font;
}
