// The font drawn by the real device into a real window, read back.
#include "framework/texture_font.h"

#include "device_test.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// No depth buffer: the font draws pre-transformed quads only.
class TextureFontScreenTest : public DeviceTest {
protected:
    // A 320 by 120 target with software vertex processing. The font only draws pre-transformed
    // vertices.
    TextureFontScreenTest() : DeviceTest({320, 120, D3DFMT_UNKNOWN, D3DCREATE_SOFTWARE_VERTEXPROCESSING}) {}
};

TEST_F(TextureFontScreenTest, YellowTextLandsAtTheTopLeft)
{
    TextureFont font("Arial", 12, FONT_BOLD);
    ASSERT_EQ(font.CreateDeviceObjects(device), S_OK);
    ASSERT_EQ(font.AcquireVolatileObjects(), S_OK);

    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    ASSERT_EQ(font.DrawString(2.0f, 0.0f, 0xFFFFFF00, "59.94 fps (1280x1024)"), S_OK);
    device->EndScene();

    // Pixels come back row by row, one per pixel. The size check and the y * Width + x indexing
    // below depend on that.
    const std::vector<D3DCOLOR> pixels = ReadBackBuffer();
    const D3DSURFACE_DESC& desc = test->backBuffer;
    ASSERT_EQ(pixels.size(), size_t{desc.Width} * desc.Height);

    int yellow = 0, strayOutside = 0, left = 1000, right = -1, bottom = -1;
    for (UINT y = 0; y < desc.Height; ++y) {
        for (UINT x = 0; x < desc.Width; ++x) {
            // Alpha is masked off so only colour is compared. A result of zero is the black the
            // clear left behind.
            D3DCOLOR c = pixels[y * desc.Width + x] & 0xFFFFFF;
            if (c == 0)
                continue;
            // Glyph edges blend yellow into black: red equals green, no blue.
            int red = c >> 16 & 0xFF, green = c >> 8 & 0xFF, blue = c & 0xFF;
            // Example: 0x808000 (half-blended yellow) counts as text. 0x808080 has blue and counts
            // as stray, as does 0xFF4000, where red and green differ by 0xBF.
            if (blue > 0x10 || std::abs(red - green) > 0x10) {
                ++strayOutside;
                continue;
            }
            ++yellow;
            left = std::min(left, static_cast<int>(x));
            right = std::max(right, static_cast<int>(x));
            bottom = std::max(bottom, static_cast<int>(y));
        }
    }
    EXPECT_EQ(strayOutside, 0) << "only the text's colour is drawn";
    EXPECT_GT(yellow, 150);
    // The string starts at x = 2, so the leftmost ink lies from 2 up to a few pixels of side
    // bearing beyond it.
    EXPECT_GE(left, 2);
    EXPECT_LE(left, 5);
    EXPECT_GT(right, 100) << "21 characters of a 12-point face";
    EXPECT_LT(right, 220);
    // Text drawn at y = 0 in a 12-point face ends well above row 20.
    EXPECT_LT(bottom, 20);

    font.ReleaseVolatileObjects();
    font.DestroyDeviceObjects();
}

}  // namespace
