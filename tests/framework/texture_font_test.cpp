/*
 * Runs TextureFont against a DeviceDouble rather than a real device. The tests read what the font
 * stores (texture size, scale, glyph rectangles, spacing) and what the double records (texture
 * formats and texels, draws with their vertex bytes, lock flags). Each test gets a fresh double,
 * released in TearDown. TextureFontDrawTest creates the font's device and volatile objects in
 * SetUp and frees them in reverse order before the double is released.
 */
#include "framework/texture_font.h"

#include "recording_app.h"
#include "scripted_direct3d.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TextureFontTest : public ::testing::Test {
protected:
    void SetUp() override { device = new DeviceDouble(D3DPRESENT_PARAMETERS{}); }
    void TearDown() override { device->Release(); }

    // A triangle list uses three vertices per primitive, so two characters make 4 primitives and
    // 12 vertices. The copy assumes vertexBytes holds at least that many FontVertex structures.
    std::vector<FontVertex> DrawnVertices(const DeviceDouble::Draw& draw)
    {
        std::vector<FontVertex> vertices(draw.primitiveCount * 3);
        std::memcpy(vertices.data(), draw.vertexBytes.data(), vertices.size() * sizeof(FontVertex));
        return vertices;
    }

    DeviceDouble* device = nullptr;
};

struct SizeCase {
    DWORD points;
    DWORD maxTextureWidth;
    DWORD expectedSize;
    float expectedScale;
};

TEST_F(TextureFontTest, TextureSizeFollowsThePointHeightAndTheDeviceLimit)
{
    // Under a 4096 limit, the side grows with the point size: 12 and 15 give 256, 16 gives 512, 31
    // gives 1024, 61 gives 2048. With a 1024 limit, 61 points are held to 1024 and textScale
    // halves to 0.5.
    const SizeCase cases[] = {
        {12, 4096, 256, 1.0f},  {15, 4096, 256, 1.0f},  {16, 4096, 512, 1.0f},
        {31, 4096, 1024, 1.0f}, {61, 4096, 2048, 1.0f}, {61, 1024, 1024, 0.5f},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.points);
        device->caps.MaxTextureWidth = c.maxTextureWidth;
        TextureFont font("Arial", c.points, FONT_BOLD);
        ASSERT_EQ(font.CreateDeviceObjects(device), S_OK);
        EXPECT_EQ(font.textureWidth, c.expectedSize);
        EXPECT_EQ(font.textureHeight, c.expectedSize);
        EXPECT_EQ(font.textScale, c.expectedScale);
        // back() is the format of the texture created most recently on this shared double, which
        // is this case's font texture.
        EXPECT_EQ(device->textureFormats.back(), D3DFMT_A4R4G4B4);
    }
}

TEST_F(TextureFontTest, GlyphsLieSideBySideInRowsAndTheTextureHoldsWhiteWithAlpha)
{
    TextureFont font("Arial", 12, FONT_BOLD);
    ASSERT_EQ(font.CreateDeviceObjects(device), S_OK);
    ASSERT_GT(font.spacing, 0u);

    int rows = 1;
    // Walks characters 33 to 126. glyphs[c - 32] makes index 0 the blank, and each glyph is
    // compared with the one before it.
    for (int c = 33; c < 127; ++c) {
        const float* glyph = font.glyphs[c - 32];
        const float* previous = font.glyphs[c - 33];
        SCOPED_TRACE(static_cast<char>(c));
        EXPECT_LT(glyph[0], glyph[2]);
        EXPECT_LT(glyph[1], glyph[3]);
        EXPECT_LE(glyph[2], 1.0f);
        EXPECT_LE(glyph[3], 1.0f);
        if (glyph[1] == previous[1]) {
            EXPECT_FLOAT_EQ(glyph[0], previous[2]) << "the next glyph starts where the last one's spacing ends";
        } else {
            EXPECT_GT(glyph[1], previous[3]) << "a new row starts below the last one";
            ++rows;
        }
    }
    EXPECT_GT(rows, 1);
    // glyphs[95], the entry for byte 127, is left all zero.
    for (float coordinate : font.glyphs[127 - 32])
        EXPECT_EQ(coordinate, 0.0f);

    size_t inked = 0;
    for (WORD texel : device->lastTexture->texels) {
        if (texel != 0) {
            // In A4R4G4B4 the low twelve bits are red, green and blue. Every inked texel is full
            // white, and only its alpha nibble carries the glyph shape.
            EXPECT_EQ(texel & 0x0FFF, 0x0FFF);
            ++inked;
        }
    }
    EXPECT_GT(inked, 500u);
    font.DestroyDeviceObjects();
}

TEST_F(TextureFontTest, DrawingWithoutDeviceFails)
{
    TextureFont font("Arial", 12, FONT_BOLD);
    EXPECT_EQ(font.DrawString(2.0f, 0.0f, 0xFFFFFF00, "x"), E_FAIL);
}

class TextureFontDrawTest : public TextureFontTest {
protected:
    void SetUp() override
    {
        TextureFontTest::SetUp();
        ASSERT_EQ(font.CreateDeviceObjects(device), S_OK);
        ASSERT_EQ(font.AcquireVolatileObjects(), S_OK);
    }
    void TearDown() override
    {
        font.ReleaseVolatileObjects();
        font.DestroyDeviceObjects();
        TextureFontTest::TearDown();
    }
    TextureFont font{"Arial", 12, FONT_BOLD};
};

TEST_F(TextureFontDrawTest, BatchesFiftyCharactersPerDraw)
{
    // 60 characters are split into batches of 50. The first draw has 50 × 2 = 100 triangles and
    // the second 10 × 2 = 20. Each batch locks the stream with DISCARD.
    ASSERT_EQ(font.DrawString(2.0f, 0.0f, 0xFFFFFF00, std::string(60, 'W').c_str()), S_OK);
    ASSERT_EQ(device->draws.size(), 2u);
    EXPECT_EQ(device->draws[0].primitiveCount, 100u);
    EXPECT_EQ(device->draws[1].primitiveCount, 20u);
    EXPECT_EQ(device->stream->lockFlags, (std::vector<DWORD>{D3DLOCK_DISCARD, D3DLOCK_DISCARD}));
}

TEST_F(TextureFontDrawTest, QuadsStartAtTheGivenPointWithTheColour)
{
    ASSERT_EQ(font.DrawString(2.0f, 0.0f, 0xFFFFFF00, "A"), S_OK);
    ASSERT_EQ(device->draws.size(), 1u);
    auto vertices = DrawnVertices(device->draws[0]);
    ASSERT_EQ(vertices.size(), 6u);
    const float* glyph = font.glyphs['A' - 32];
    // The pen starts spacing to the left of the given x. Quad corners are shifted by -0.5 so
    // texels fall on pixel centres.
    float x = 2.0f - font.spacing;
    float h = (glyph[3] - glyph[1]) * font.textureHeight;
    EXPECT_FLOAT_EQ(vertices[0].x, x - 0.5f);
    EXPECT_FLOAT_EQ(vertices[0].y, h - 0.5f);
    EXPECT_FLOAT_EQ(vertices[1].y, -0.5f);
    // Vertex 0 is the bottom-left corner, so it takes the glyph's left u and bottom v. Vertex 3 is
    // the top-right corner, with right u and top v.
    EXPECT_EQ(vertices[0].u, glyph[0]);
    EXPECT_EQ(vertices[0].v, glyph[3]);
    EXPECT_EQ(vertices[3].u, glyph[2]);
    EXPECT_EQ(vertices[3].v, glyph[1]);
    for (const FontVertex& vertex : vertices) {
        EXPECT_EQ(vertex.colour, 0xFFFFFF00u);
        EXPECT_EQ(vertex.z, 0.9f);
        EXPECT_EQ(vertex.rhw, 1.0f);
    }
}

TEST_F(TextureFontDrawTest, BlanksAdvanceAndOtherBytesAreSkipped)
{
    // Three separate draws compare "AB" with bytes 0x80, 0x01 and 0xFF between the letters, and
    // then with a blank between them.
    ASSERT_EQ(font.DrawString(0.0f, 0.0f, 0xFFFFFFFF, "AB"), S_OK);
    ASSERT_EQ(font.DrawString(0.0f, 0.0f, 0xFFFFFFFF,
                              "A\x80\x01\xFF"
                              "B"),
              S_OK);
    ASSERT_EQ(font.DrawString(0.0f, 0.0f, 0xFFFFFFFF, "A B"), S_OK);
    ASSERT_EQ(device->draws.size(), 3u);

    auto plain = DrawnVertices(device->draws[0]);
    auto withBytes = DrawnVertices(device->draws[1]);
    auto withBlank = DrawnVertices(device->draws[2]);
    ASSERT_EQ(plain.size(), 12u);
    ASSERT_EQ(withBytes.size(), 12u);
    ASSERT_EQ(withBlank.size(), 12u) << "a blank draws nothing";
    // Vertex 6 is the first corner of B's quad.
    EXPECT_EQ(withBytes[6].x, plain[6].x) << "skipped bytes do not move the pen";
    const float* blank = font.glyphs[0];
    float blankAdvance = (blank[2] - blank[0]) * font.textureWidth - 2.0f * font.spacing;
    // A blank emits no quad, but moves the pen by its glyph width in texels less twice the
    // spacing.
    EXPECT_FLOAT_EQ(withBlank[6].x, plain[6].x + blankAdvance);
}

TEST_F(TextureFontDrawTest, NothingToDrawWithoutVolatileObjects)
{
    // With the volatile objects released, DrawString returns E_FAIL and records no draw.
    font.ReleaseVolatileObjects();
    EXPECT_EQ(font.DrawString(0.0f, 0.0f, 0xFFFFFFFF, "A"), E_FAIL);
    EXPECT_TRUE(device->draws.empty());
}

}  // namespace
