/*
 * Measures and draws text with CreateFontA, GetTextExtentPoint32A and ExtTextOutA on a 96 × 48
 * DibCanvas. Extents are checked for adding up and for following height and weight. Draw fills the
 * canvas with a marker, paints text opaquely, and returns the set of pixel values inside the text
 * cell plus how many differ from the background. Tests use that to check colours, antialiasing and
 * that nothing outside the cell row was written. Bad contexts, alignments, map modes and
 * coordinates must be refused.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>

#include "platform/gdi/dib_canvas.h"
#include "platform/gdi/wingdi.h"

namespace {

HFONT MakeFont(int height, int weight, DWORD quality = ANTIALIASED_QUALITY, const char* face = "Arial")
{
    return CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, quality, VARIABLE_PITCH, face);
}

class TextTest : public ::testing::Test {
protected:
    // Selects the font only for the measurement and restores the previous one, so the canvas is
    // left as it was.
    SIZE Extent(HFONT font, const std::string& text)
    {
        HGDIOBJ old = SelectObject(canvas.dc, font);
        // Starting at -1 lets an unwritten result show up as a wrong size.
        SIZE size{-1, -1};
        EXPECT_TRUE(GetTextExtentPoint32A(canvas.dc, text.c_str(), static_cast<int>(text.size()), &size));
        SelectObject(canvas.dc, old);
        return size;
    }

    DibCanvas canvas{96, 48};
};

TEST_F(TextTest, ExtentsAddUpAndFollowHeightAndWeight)
{
    // 12 points at 96 pixels per inch is 12 × 96 / 72 = 16 pixels; the minus sign asks for that as
    // the em height rather than the cell.
    const int twelvePoints = -MulDiv(12, GetDeviceCaps(canvas.dc, LOGPIXELSY), 72);
    ASSERT_EQ(twelvePoints, -16);
    HFONT bold = MakeFont(twelvePoints, FW_BOLD);
    HFONT regular = MakeFont(twelvePoints, FW_NORMAL);
    HFONT cell20 = MakeFont(20, FW_NORMAL);
    ASSERT_TRUE(bold && regular && cell20);

    const SIZE a = Extent(bold, "A"), b = Extent(bold, "W"), ab = Extent(bold, "AW");
    // For these two letters the widths simply add, with no spacing adjustment between them.
    EXPECT_EQ(ab.cx, a.cx + b.cx);
    EXPECT_EQ(ab.cy, a.cy);
    // A 16-pixel em needs a cell taller than 16 pixels for accents and descenders.
    EXPECT_GT(a.cy, 16);
    EXPECT_LT(a.cy, 22);
    // An empty string has no width but still the font's full cell height.
    EXPECT_EQ(Extent(bold, "").cx, 0);
    EXPECT_EQ(Extent(bold, "").cy, a.cy);
    EXPECT_GT(Extent(bold, "Hello world").cx, Extent(regular, "Hello world").cx);
    // A positive height is the whole cell.
    EXPECT_EQ(Extent(cell20, "x").cy, 20);
    // A blank advances without being empty.
    EXPECT_GT(Extent(bold, " ").cx, 0);

    for (HFONT font : {bold, regular, cell20})
        EXPECT_TRUE(DeleteObject(font));
}

TEST_F(TextTest, UnknownFaceFallsBackToAnInstalledOne)
{
    HFONT font = MakeFont(-16, FW_NORMAL, ANTIALIASED_QUALITY, "No Such Face 1234");
    ASSERT_NE(font, nullptr);
    EXPECT_GT(Extent(font, "abc").cx, 0);
    DeleteObject(font);
}

struct DrawnText {
    SIZE extent;
    std::set<uint32_t> cellValues;
    int litPixels;
};

// Draws text at (x, y) over a canvas filled with a marker and reports what the cell holds.
DrawnText Draw(DibCanvas& canvas, HFONT font, const char* text, int x, int y, COLORREF fg, COLORREF bg)
{
    // Any pixel still holding this value was not written by the text call.
    constexpr uint32_t kMarker = 0x00123456;
    canvas.Fill(kMarker);
    HGDIOBJ old = SelectObject(canvas.dc, font);
    SetTextColor(canvas.dc, fg);
    SetBkColor(canvas.dc, bg);
    EXPECT_NE(SetTextAlign(canvas.dc, TA_LEFT | TA_TOP), GDI_ERROR);
    const int length = static_cast<int>(std::strlen(text));
    DrawnText drawn{{}, {}, 0};
    EXPECT_TRUE(GetTextExtentPoint32A(canvas.dc, text, length, &drawn.extent));
    // ETO_OPAQUE fills the whole cell with the background colour, so blank cell pixels equal the
    // background rather than the marker.
    EXPECT_TRUE(ExtTextOutA(canvas.dc, x, y, ETO_OPAQUE, nullptr, text, length, nullptr));
    SelectObject(canvas.dc, old);

    // COLORREF holds red in its low byte, while memory pixels hold it in the third byte; the swap
    // makes RGB(0, 0, 255), which is 0x00FF0000, compare as 0x000000FF.
    const uint32_t background = ((bg & 0xFF) << 16) | (bg & 0xFF00) | ((bg >> 16) & 0xFF);
    for (int py = y; py < y + drawn.extent.cy; ++py)
        for (int px = x; px < x + drawn.extent.cx; ++px) {
            drawn.cellValues.insert(canvas.At(px, py));
            // Any cell pixel unlike the background counts as lit, grey edges included.
            if (canvas.At(px, py) != background)
                ++drawn.litPixels;
        }
    // Nothing outside the cell row is touched (the glyphs of these tests stay in their cells).
    for (int px = 0; px < canvas.width; ++px) {
        if (y > 0) {
            EXPECT_EQ(canvas.At(px, y - 1), kMarker) << px;
        }
        if (y + drawn.extent.cy < canvas.height) {
            EXPECT_EQ(canvas.At(px, y + drawn.extent.cy), kMarker) << px;
        }
    }
    // Also checks the first pixel right of the cell on its top row.
    if (x + drawn.extent.cx < canvas.width) {
        EXPECT_EQ(canvas.At(x + drawn.extent.cx, y), kMarker);
    }
    return drawn;
}

TEST_F(TextTest, WhiteOnBlackLightsGlyphPixelsWithGreyEdges)
{
    HFONT font = MakeFont(-16, FW_BOLD);
    const DrawnText drawn = Draw(canvas, font, "Wq", 3, 5, RGB(255, 255, 255), RGB(0, 0, 0));
    // More than 30 lit pixels but under half the cell: ink is present, yet the glyphs do not fill
    // their box.
    EXPECT_GT(drawn.litPixels, 30);
    EXPECT_LT(drawn.litPixels, drawn.extent.cx * drawn.extent.cy / 2);
    // Both the pure black background and pure white ink must occur.
    EXPECT_TRUE(drawn.cellValues.contains(0x00000000));
    EXPECT_TRUE(drawn.cellValues.contains(0x00FFFFFF));
    bool grey = false;
    for (uint32_t v : drawn.cellValues) {
        // White text keeps the three channels equal; the blue byte is the coverage.
        EXPECT_EQ(v & 0xFF, (v >> 8) & 0xFF);
        EXPECT_EQ(v & 0xFF, (v >> 16) & 0xFF);
        EXPECT_EQ(v >> 24, 0u);
        grey = grey || (v != 0 && v != 0x00FFFFFF);
    }
    EXPECT_TRUE(grey) << "antialiased edges";
    DeleteObject(font);
}

TEST_F(TextTest, ColoursBlankAndNonAntialiasedText)
{
    struct Case {
        const char* what;
        const char* text;
        DWORD quality;
        COLORREF fg, bg;
        std::set<uint32_t> onlyValues;  // empty: not checked
        bool anyLit;
    };
    // A blank draws only background and lights nothing; aliased red on blue gives exactly two
    // colours, with red landing as 0x00FF0000 in memory.
    const Case cases[] = {
        {"blank fills its cell only",
         " ",
         ANTIALIASED_QUALITY,
         RGB(255, 255, 255),
         RGB(0, 0, 255),
         {0x000000FF},
         false},
        {"aliased text has two values",
         "W",
         NONANTIALIASED_QUALITY,
         RGB(255, 0, 0),
         RGB(0, 0, 255),
         {0x00FF0000, 0x000000FF},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HFONT font = MakeFont(-16, FW_NORMAL, c.quality);
        const DrawnText drawn = Draw(canvas, font, c.text, 0, 0, c.fg, c.bg);
        EXPECT_EQ(drawn.cellValues, c.onlyValues);
        EXPECT_EQ(drawn.litPixels > 0, c.anyLit);
        DeleteObject(font);
    }
}

TEST_F(TextTest, BottomUpSectionsStoreTheTopRowLast)
{
    // false gives a positive biHeight, so memory holds the picture's bottom row first.
    DibCanvas bottomUp(32, 24, false);
    HFONT font = MakeFont(-16, FW_BOLD);
    HGDIOBJ old = SelectObject(bottomUp.dc, font);
    SetBkColor(bottomUp.dc, RGB(0, 255, 0));
    ASSERT_TRUE(TextOutA(bottomUp.dc, 0, 0, "I", 1));
    SelectObject(bottomUp.dc, old);
    // The top-left of the text cell, painted with the green background, sits in the last stored
    // row, while the first stored row, the picture's bottom, is expected to read 0.
    EXPECT_EQ(bottomUp.At(0, bottomUp.height - 1), 0x0000FF00u);
    EXPECT_EQ(bottomUp.At(0, 0), 0u);
    DeleteObject(font);
}

TEST_F(TextTest, RefusesWhatItDoesNotDo)
{
    EXPECT_EQ(SetTextAlign(canvas.dc, 24 /* baseline, centre */), GDI_ERROR);
    // Only MM_TEXT is taken, and setting it returns the mode before, also MM_TEXT.
    EXPECT_EQ(SetMapMode(canvas.dc, 2), 0);
    EXPECT_EQ(SetMapMode(canvas.dc, MM_TEXT), MM_TEXT);
    SIZE size;
    EXPECT_FALSE(GetTextExtentPoint32A(nullptr, "a", 1, &size));
    // A pointer to a local SIZE is not a device context and must be refused.
    EXPECT_FALSE(ExtTextOutA(reinterpret_cast<HDC>(&size), 0, 0, 0, nullptr, "a", 1, nullptr));
    EXPECT_EQ(SetTextColor(nullptr, 0), CLR_INVALID);
    // INT_MIN as x and a negative length are refused rather than drawn.
    EXPECT_FALSE(TextOutA(canvas.dc, INT_MIN, 0, "a", 1));
    EXPECT_FALSE(TextOutA(canvas.dc, 0, 0, "a", -1));
}

}  // namespace
