// Fonts and text drawn into memory contexts: each character cell is filled
// with the background colour and the glyph blended over it in the text colour.
#include <algorithm>

#include "platform/gdi/font_face.h"
#include "platform/gdi/gdi_objects.h"

namespace {

// GDI keeps at most 31 bytes of a face name.
constexpr size_t kFaceNameLimit = 31;
constexpr int kFarAway = 1 << 24;  // pixels, and bytes of text

// Blends one channel with rounding. For example, under 255, text 0 and coverage 128 give (255 ×
// 127 + 127) / 255 = 127.
uint8_t Mix(COLORREF under, COLORREF text, int shift, int coverage)
{
    const int u = (under >> shift) & 0xFF;
    const int t = (text >> shift) & 0xFF;
    return static_cast<uint8_t>((u * (255 - coverage) + t * coverage + 127) / 255);
}

// Half-open on the right and bottom edges, like RECT.
struct Clip {
    int left, top, right, bottom;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The rectangle is intersected with the clip first; when the result is empty, neither loop runs.
void FillRect(GdiBitmap& bitmap, const Clip& clip, RECT rect, COLORREF colour)
{
    const int left = std::max<int>(rect.left, clip.left), right = std::min<int>(rect.right, clip.right);
    const int top = std::max<int>(rect.top, clip.top), bottom = std::min<int>(rect.bottom, clip.bottom);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            bitmap.SetPixel32(x, y, colour);
}

void BlendGlyph(GdiBitmap& bitmap, const Clip& clip, const GlyphCoverage& glyph, int penX, int baseline, COLORREF text)
{
    for (int row = 0; row < glyph.height; ++row) {
        const unsigned char* source = glyph.rows + static_cast<ptrdiff_t>(row) * glyph.pitch;
        // glyph.top is the height of the bitmap's top row above the baseline, so row 0 lands at
        // baseline − top.
        const int y = baseline - glyph.top + row;
        for (int column = 0; column < glyph.width; ++column) {
            // Mono rows pack eight pixels per byte, most significant bit first, and each bit
            // becomes coverage 0 or 255.
            const int coverage = glyph.mono ? ((source[column / 8] >> (7 - column % 8)) & 1) * 255 : source[column];
            const int x = penX + glyph.left + column;
            if (coverage == 0 || !clip.Contains(x, y))
                continue;
            const COLORREF under = bitmap.PixelAt(x, y);
            // Blend over what is there: the cell fill, or a neighbour's overhang.
            bitmap.SetPixel32(
                x, y,
                RGB(Mix(under, text, 0, coverage), Mix(under, text, 8, coverage), Mix(under, text, 16, coverage)));
        }
    }
}

}  // namespace

HFONT CreateFontA(int height, int, int, int, int weight, DWORD italic, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD quality,
                  DWORD, LPCSTR faceName)
{
    // A null face name becomes empty, which selects the sans-serif family.
    std::string face = faceName != nullptr ? faceName : "";
    if (face.size() > kFaceNameLimit)
        face.resize(kFaceNameLimit);
    // Every quality except NONANTIALIASED_QUALITY asks for antialiased glyphs.
    std::unique_ptr<GdiFont> font = OpenFont({face, height, weight, italic != 0, quality != NONANTIALIASED_QUALITY});
    if (!font)
        return nullptr;
    return AdoptObject(std::move(font));
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size)
{
    HDC__* live = LiveDeviceContext(dc);
    // A length of 0 with null text is accepted and measures width 0 with the full cell height.
    if (live == nullptr || live->font == nullptr || size == nullptr || length < 0 || (text == nullptr && length > 0))
        return FALSE;
    LONG width = 0;
    for (int i = 0; i < length; ++i)
        width += live->font->Advance(static_cast<unsigned char>(text[i]));
    size->cx = width;
    size->cy = live->font->CellHeight();
    return TRUE;
}

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT* dx)
{
    HDC__* live = LiveDeviceContext(dc);
    if (live == nullptr || live->isWindow || live->font == nullptr || (text == nullptr && length > 0))
        return FALSE;
    // Any option bit other than ETO_OPAQUE or ETO_CLIPPED makes the call fail.
    if ((options & ~(ETO_OPAQUE | ETO_CLIPPED)) != 0)
        return FALSE;
    // Far outside any bitmap, where pen arithmetic could overflow.
    if (x < -kFarAway || x > kFarAway || y < -kFarAway || y > kFarAway || length > static_cast<UINT>(kFarAway))
        return FALSE;
    GdiBitmap& bitmap = *live->bitmap;
    if (bitmap.bitsPerPixel != 32)
        return FALSE;
    GdiFont& font = *live->font;

    Clip clip{0, 0, bitmap.width, bitmap.height};
    // The rectangle narrows the clip only when ETO_CLIPPED is set; otherwise the clip is the whole
    // bitmap.
    if (rect != nullptr && (options & ETO_CLIPPED) != 0) {
        clip = {std::max<int>(clip.left, rect->left), std::max<int>(clip.top, rect->top),
                std::min<int>(clip.right, rect->right), std::min<int>(clip.bottom, rect->bottom)};
    }
    if (rect != nullptr && (options & ETO_OPAQUE) != 0)
        FillRect(bitmap, clip, *rect, live->backgroundColour);

    // Cells first, glyphs after, so that no cell covers its neighbour's overhang.
    int penX = x;
    for (UINT i = 0; i < length; ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        // A caller's dx array replaces the font's advance for every character.
        const int advance = dx != nullptr ? dx[i] : font.Advance(byte);
        // Each cell is one advance wide and one cell high, starting at y, which is the cell's top
        // because the alignment is TA_TOP.
        FillRect(bitmap, clip, RECT{penX, y, penX + advance, y + font.CellHeight()}, live->backgroundColour);
        penX += advance;
    }
    penX = x;
    for (UINT i = 0; i < length; ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        // The advance is taken before Render, because an uncached Advance loads a glyph into the
        // same slot that Render's coverage points into.
        const int advance = dx != nullptr ? dx[i] : font.Advance(byte);
        if (std::optional<GlyphCoverage> glyph = font.Render(byte))
            BlendGlyph(bitmap, clip, *glyph, penX, y + font.ascent, live->textColour);
        penX += advance;
    }
    return TRUE;
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length)
{
    // A negative length is rejected here, since converting it to UINT would make it enormous.
    if (length < 0)
        return FALSE;
    return ExtTextOutA(dc, x, y, 0, nullptr, text, static_cast<UINT>(length), nullptr);
}
