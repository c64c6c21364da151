/*
 * Checks ReadJpegFile(path, &image) against JPEG bytes that EncodeJpeg builds in memory and each
 * test writes into a TempFolder. The tests cover decoded size, colours and row order, a grey
 * picture, and refusal of broken files and unusable paths. When a read fails, the tests expect it
 * to return false and leave the image emptied, with width 0 and no pixels.
 */
#include "platform/d3dx9/jpeg_reader.h"

#include <gtest/gtest.h>

#include "platform/d3dx9/jpeg_files.h"

namespace {

// Largest difference between matching 8-bit channels of two packed pixels, so that a lossy decode
// can be held to a tolerance. For 0xFF808080 and 0xFF7E8283 the differences from the low byte up
// are 3, 2, 2 and 0, which gives 3.
int ChannelDistance(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        worst =
            std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    }
    return worst;
}

std::vector<unsigned char> QuadrantJpeg(unsigned width, unsigned height)
{
    return EncodeJpeg(width, height, [=](unsigned x, unsigned y) { return Quadrants(x, y, width, height); });
}

// The same file with the frame header claiming another size.
std::vector<unsigned char> WithFrameSize(std::vector<unsigned char> bytes, unsigned width, unsigned height)
{
    // Looks for the 0xFF 0xC0 frame marker. After it come two length bytes and a precision byte,
    // so the height sits big-endian at i+5..i+6 and the width at i+7..i+8. The bound i + 9 < size
    // keeps i+8 inside the vector.
    for (size_t i = 2; i + 9 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            bytes[i + 5] = static_cast<unsigned char>(height >> 8);
            bytes[i + 6] = static_cast<unsigned char>(height);
            bytes[i + 7] = static_cast<unsigned char>(width >> 8);
            bytes[i + 8] = static_cast<unsigned char>(width);
            return bytes;
        }
    }
    // The test is marked failed, but the bytes are still returned unchanged so the case table can
    // be built.
    ADD_FAILURE() << "no frame header";
    return bytes;
}

TEST(JpegReader, DecodesColoursRowsTopToBottom)
{
    TempFolder folder;
    WriteFile(folder / "q.jpg", QuadrantJpeg(64, 48));
    JpegImage image;
    ASSERT_TRUE(ReadJpegFile((folder / "q.jpg").c_str(), &image));
    ASSERT_EQ(image.width, 64u);
    ASSERT_EQ(image.height, 48u);
    // One sample point per quadrant. A decoder that flipped the row order would swap the top and
    // bottom expectations, and the tolerance of 8 allows for lossy coding.
    const struct {
        unsigned x, y;
        uint32_t colour;
    } samples[] = {
        {8, 8, 0xFFFF0000u},
        {56, 8, 0xFF00FF00u},
        {8, 40, 0xFF0000FFu},
        {56, 40, 0xFFFFFFFFu},
    };
    for (const auto& sample : samples) {
        const uint32_t pixel = image.pixels[size_t{sample.y} * image.width + sample.x];
        EXPECT_LE(ChannelDistance(pixel, sample.colour), 8)
            << std::hex << "at " << std::dec << sample.x << "," << sample.y << " got " << std::hex << pixel;
    }
}

TEST(JpegReader, GreyPicturesComeOutGrey)
{
    TempFolder folder;
    WriteFile(folder / "g.jpg", EncodeJpeg(
                                    16, 16, [](unsigned, unsigned) { return 0x808080u; }, true));
    JpegImage image;
    ASSERT_TRUE(ReadJpegFile((folder / "g.jpg").c_str(), &image));
    // Pixel (8, 8) of the 16-wide picture, held to 2 rather than the 8 used above.
    EXPECT_LE(ChannelDistance(image.pixels[8 * 16 + 8], 0xFF808080u), 2);
}

TEST(JpegReader, RefusesBrokenFiles)
{
    TempFolder folder;
    // Noise, so that most of the file is scan data and a cut lands inside it.
    const std::vector<unsigned char> good =
        EncodeJpeg(128, 128, [](unsigned x, unsigned y) { return (x * 7919u + y * 104729u) * 2654435761u >> 8; });
    std::vector<unsigned char> garbage(4096);
    for (size_t i = 0; i < garbage.size(); ++i) {
        garbage[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
    }
    // Keeps the first third of a valid file, so its header parses, then 4096 bytes of garbage take
    // the place of the rest.
    std::vector<unsigned char> garbageAfterHeader(good.begin(), good.begin() + static_cast<long>(good.size() / 3));
    garbageAfterHeader.insert(garbageAfterHeader.end(), garbage.begin(), garbage.end());

    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"empty", {}},
        {"garbage", garbage},
        {"only the start marker", {0xFF, 0xD8}},
        {"cut in the middle", {good.begin(), good.begin() + static_cast<long>(good.size() / 2)}},
        {"missing its end marker", {good.begin(), good.end() - 2}},
        {"garbage after the header", garbageAfterHeader},
        {"a png signature", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0}},
        {"claiming 60000 x 60000", WithFrameSize(good, 60000, 60000)},
        {"claiming a side above the limit", WithFrameSize(good, kJpegMaxSide + 1, 64)},
        {"claiming zero height", WithFrameSize(good, 64, 0)},
    };
    for (const auto& broken : cases) {
        const auto path = folder / "broken.jpg";
        WriteFile(path, broken.bytes);
        JpegImage image;
        // Set beforehand so that the check below proves the reader clears the width on failure.
        image.width = 7;
        EXPECT_FALSE(ReadJpegFile(path.c_str(), &image)) << broken.name;
        EXPECT_EQ(image.width, 0u) << broken.name;
        EXPECT_TRUE(image.pixels.empty()) << broken.name;
    }
}

TEST(JpegReader, RefusesPathsThatAreNotReadableFiles)
{
    TempFolder folder;
    // folder / "" names the folder itself, so the loop tries a missing file, a directory and an
    // empty path; nullptr is tried after the loop.
    const std::string paths[] = {(folder / "missing.jpg").string(), (folder / "").string(), ""};
    JpegImage image;
    for (const std::string& path : paths) {
        EXPECT_FALSE(ReadJpegFile(path.c_str(), &image)) << path;
    }
    EXPECT_FALSE(ReadJpegFile(nullptr, &image));
}

}  // namespace
