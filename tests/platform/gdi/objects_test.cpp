/*
 * Checks GDI objects against fixed expectations: MulDiv's rounding and overflow results, which DIB
 * sections CreateDIBSection refuses and what GetObjectA reports for one. It also checks how
 * selection into a context keeps bitmaps and fonts from being deleted and how stale handles fail.
 * Finally, it checks how StretchBlt and BitBlt scale, clip and copy, both between and within
 * DibCanvas surfaces.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/gdi/dib_canvas.h"
#include "platform/gdi/wingdi.h"

namespace {

TEST(MulDiv, RoundsHalfAwayFromZeroAndFlagsOverflow)
{
    struct Case {
        int number, numerator, denominator, expected;
    };
    // 1 × 1 / 2 = 0.5 rounds to 1 and -0.5 to -1, and 3 / -2 = -1.5 gives -2. A zero denominator
    // and INT_MAX × 4 / 2, which does not fit an int, give -1, while INT_MAX × 2 / 2 comes back
    // exact.
    const Case cases[] = {
        {12, 96, 72, 16}, {12, 72, 72, 12}, {1, 1, 2, 1},        {-1, 1, 2, -1},           {3, 1, -2, -2},
        {7, 0, 3, 0},     {5, 1, 0, -1},    {INT_MAX, 4, 2, -1}, {INT_MAX, 2, 2, INT_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << " * " << c.numerator << " / " << c.denominator;
}

TEST(DibSection, RejectsWhatItCannotHold)
{
    struct Case {
        const char* what;
        LONG width, height;
        WORD bits;
        DWORD compression;
    };
    // The huge case is 70000 × 70000 pixels of four bytes each, far past 32-bit sizes.
    const Case cases[] = {
        {"24 bits", 8, 8, 24, BI_RGB},   {"compressed", 8, 8, 32, 3},           {"no width", 0, 8, 32, BI_RGB},
        {"no height", 8, 0, 32, BI_RGB}, {"negative width", -8, 8, 32, BI_RGB}, {"huge", 70000, 70000, 32, BI_RGB},
    };
    for (const Case& c : cases) {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), c.width, c.height, 1, c.bits, c.compression, 0, 0, 0, 0, 0};
        // bits starts non-null, so the test shows that a refused section clears it.
        void* bits = &info;
        EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << c.what;
        EXPECT_EQ(bits, nullptr) << c.what;
    }
}

TEST(DibSection, ReportsItsShapeAndPixels)
{
    DibCanvas canvas(5, 3);
    BITMAP info{};
    ASSERT_EQ(GetObjectA(canvas.bitmap, sizeof(info), &info), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(info.bmWidth, 5);
    EXPECT_EQ(info.bmHeight, 3);
    // 5 pixels of 4 bytes make a 20-byte row.
    EXPECT_EQ(info.bmWidthBytes, 20);
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_EQ(info.bmBits, canvas.bits);
    // A 4-byte buffer is too small for BITMAP, so 0 is returned; a null buffer instead asks for
    // the needed size.
    EXPECT_EQ(GetObjectA(canvas.bitmap, 4, &info), 0);
    EXPECT_EQ(GetObjectA(canvas.bitmap, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
}

TEST(GdiObjects, SelectedObjectsStayAliveAndStaleHandlesFail)
{
    DibCanvas first(4, 4);
    DibCanvas second(4, 4);
    // A bitmap lives in one context at a time and cannot be deleted while it is there.
    EXPECT_EQ(SelectObject(second.dc, first.bitmap), nullptr);
    EXPECT_FALSE(DeleteObject(first.bitmap));

    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    ASSERT_NE(font, nullptr);
    HGDIOBJ stockFont = SelectObject(dc, font);
    ASSERT_NE(stockFont, nullptr);
    EXPECT_FALSE(DeleteObject(font));
    // Selecting the old font back returns the one it replaces, and only then can that font be
    // deleted.
    EXPECT_EQ(SelectObject(dc, stockFont), font);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_FALSE(DeleteObject(font));
    EXPECT_EQ(SelectObject(dc, font), nullptr);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
    // Once deleted, the context handle is stale and each call through it fails.
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 0);
    EXPECT_EQ(CreateCompatibleDC(dc), nullptr);
}

constexpr uint32_t kRed = 0x00FF0000, kGreen = 0x0000FF00, kBlue = 0x000000FF, kWhite = 0x00FFFFFF;

TEST(Blit, StretchesByNearestPixelAndClips)
{
    DibCanvas source(2, 2);
    source.bits[0] = kRed, source.bits[1] = kGreen, source.bits[2] = kBlue, source.bits[3] = kWhite;

    DibCanvas target(6, 4);
    target.Fill(0);
    // Each of the 2 × 2 source pixels becomes a 2 × 2 block over columns 1–2 and 3–4 and rows 0–1
    // and 2–3; columns 0 and 5 stay untouched.
    ASSERT_TRUE(StretchBlt(target.dc, 1, 0, 4, 4, source.dc, 0, 0, 2, 2, SRCCOPY));
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(target.At(0, y), 0u);
        EXPECT_EQ(target.At(5, y), 0u);
        for (int x = 1; x < 5; ++x) {
            const uint32_t expected = y < 2 ? (x < 3 ? kRed : kGreen) : (x < 3 ? kBlue : kWhite);
            EXPECT_EQ(target.At(x, y), expected) << x << "," << y;
        }
    }

    // Shrinking and a target partly outside the bitmap.
    target.Fill(0);
    // The target rectangle starts at (5, 3) on a 6 × 4 bitmap, so only source pixel (0, 0) lands
    // inside.
    ASSERT_TRUE(StretchBlt(target.dc, 5, 3, 2, 2, source.dc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(target.At(5, 3), kRed);
    EXPECT_EQ(target.At(4, 3), 0u);

    ASSERT_TRUE(BitBlt(target.dc, 0, 0, 1, 1, source.dc, 1, 1, SRCCOPY));
    EXPECT_EQ(target.At(0, 0), kWhite);

    // A raster operation other than SRCCOPY, a negative width, a null context and coordinates
    // whose end would overflow int are each refused.
    EXPECT_FALSE(StretchBlt(target.dc, 0, 0, 2, 2, source.dc, 0, 0, 2, 2, 0x00EE0086 /* SRCPAINT */));
    EXPECT_FALSE(StretchBlt(target.dc, 0, 0, -2, 2, source.dc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_FALSE(BitBlt(nullptr, 0, 0, 1, 1, source.dc, 0, 0, SRCCOPY));
    EXPECT_FALSE(StretchBlt(target.dc, INT_MAX, 0, 2, 2, source.dc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_FALSE(StretchBlt(target.dc, 0, 0, 2, 2, source.dc, 0, INT_MAX - 1, 2, 2, SRCCOPY));
}

TEST(Blit, CopyWithinOneBitmapReadsTheOriginal)
{
    DibCanvas canvas(4, 1);
    canvas.bits[0] = kRed, canvas.bits[1] = kGreen, canvas.bits[2] = kBlue, canvas.bits[3] = kWhite;
    // Shifts the row right by one within the same bitmap. Copied pixel by pixel from the left, red
    // would spread over all four; reading the original gives red, red, green, blue.
    ASSERT_TRUE(BitBlt(canvas.dc, 1, 0, 3, 1, canvas.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(canvas.At(1, 0), kRed);
    EXPECT_EQ(canvas.At(2, 0), kGreen);
    EXPECT_EQ(canvas.At(3, 0), kBlue);
}

}  // namespace
