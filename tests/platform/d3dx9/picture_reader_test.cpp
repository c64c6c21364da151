/*
 * Checks ReadPictureFile, which takes a path, a largest side and a Picture to fill, and returns a
 * PictureReport whose fault and reason say what happened. Pictures are built in memory by
 * EncodeJpeg and EncodePng, sometimes altered byte by byte, written into a TempFolder and read
 * back. Each result is compared with expected colours, sizes, a fault and the start of the reason
 * text. The cases cover JPEG and PNG variants, grey and transparent pixels, shrinking to the side
 * asked for, broken files, unusable paths, and running out of memory in a child process with a
 * limited address space.
 */
#include "platform/d3dx9/picture_reader.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cstring>
#include <fstream>

#include "platform/d3dx9/jpeg_files.h"
#include "platform/d3dx9/png_files.h"

namespace {

// Largest difference over the four 8-bit channels of two packed pixels; the tests use it as the
// tolerance for lossy or scaled decoding.
int ChannelDistance(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        worst =
            std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    }
    return worst;
}

PixelSource QuadrantsOf(unsigned width, unsigned height)
{
    return [=](unsigned x, unsigned y) { return Quadrants(x, y, width, height); };
}

// Noise, so that most of the file is scan data and a cut lands inside it.
uint32_t Noise(unsigned x, unsigned y)
{
    return (x * 7919u + y * 104729u) * 2654435761u >> 8;
}

// The same file with its frame header (baseline or progressive) claiming another size.
std::vector<unsigned char> WithFrameSize(std::vector<unsigned char> bytes, unsigned width, unsigned height)
{
    // Matches both the 0xFF 0xC0 baseline and the 0xFF 0xC2 progressive frame markers, which share
    // one layout: two length bytes and a precision byte, then height and width, each big-endian,
    // at i+5..i+8.
    for (size_t i = 2; i + 9 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
            bytes[i + 5] = static_cast<unsigned char>(height >> 8);
            bytes[i + 6] = static_cast<unsigned char>(height);
            bytes[i + 7] = static_cast<unsigned char>(width >> 8);
            bytes[i + 8] = static_cast<unsigned char>(width);
            return bytes;
        }
    }
    ADD_FAILURE() << "no frame header";
    return bytes;
}

// Appends one PNG chunk: the data length as four big-endian bytes, the four type letters, the
// data, then a CRC.
void AppendChunk(std::vector<unsigned char>* bytes, const char* type, const std::vector<unsigned char>& data)
{
    const auto put32 = [bytes](uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes->push_back(static_cast<unsigned char>(value >> shift));
    };
    put32(static_cast<uint32_t>(data.size()));
    // The CRC covers the type letters and the data but not the length, so it starts after the
    // length bytes. A CRC over any other span would make the reader see a damaged chunk.
    const size_t start = bytes->size();
    bytes->insert(bytes->end(), type, type + 4);
    bytes->insert(bytes->end(), data.begin(), data.end());
    put32(static_cast<uint32_t>(crc32(0, &(*bytes)[start], static_cast<uInt>(bytes->size() - start))));
}

// A valid PNG header claiming width x height, then a scrap of image data.
std::vector<unsigned char> PngHeaderOnly(uint32_t width, uint32_t height)
{
    std::vector<unsigned char> bytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<unsigned char> header;
    // IHDR data: width and height as four big-endian bytes each, then bit depth 8, colour type
    // RGB, and zeros for the compression, filter and interlace methods.
    for (uint32_t side : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(static_cast<unsigned char>(side >> shift));
    }
    header.insert(header.end(), {8, PNG_COLOR_TYPE_RGB, 0, 0, 0});
    AppendChunk(&bytes, "IHDR", header);
    // A few bytes of image data, nowhere near what the claimed size needs.
    AppendChunk(&bytes, "IDAT", {0x78, 0x9C, 0x01, 0x02});
    return bytes;
}

// The byte number in "corrupt at byte N (...)", or -1.
long CorruptByte(const char* reason)
{
    // sscanf returns 1 only when the text starts with the literal prefix and a number follows. So
    // "corrupt at byte 1234 (...)" gives 1234, and "too large (...)" gives -1.
    long byte = -1;
    return std::sscanf(reason, "corrupt at byte %ld", &byte) == 1 ? byte : -1;
}

struct GoodCase {
    const char* name;
    std::vector<unsigned char> bytes;
};

// Every kind of file a camera or an editor writes: the four quadrants come out
// in their colours, rows top to bottom.
TEST(PictureReader, ReadsEveryKindOfJpegAndPng)
{
    const unsigned w = 64, h = 48;
    const PixelSource quadrants = QuadrantsOf(w, h);
    // The same 64 x 48 picture in every encoding, so the loop below can expect the same size and
    // quadrant colours from each. A colour conversion, bit depth, palette or interlace path that
    // goes wrong shows up as a bad sample.
    const GoodCase cases[] = {
        {"baseline JPEG", EncodeJpeg(w, h, quadrants)},
        {"progressive JPEG", EncodeJpeg(w, h, quadrants, {.progressive = true})},
        {"Adobe CMYK JPEG", EncodeJpeg(w, h, quadrants, {.colours = JpegColours::Cmyk})},
        {"Adobe YCCK JPEG", EncodeJpeg(w, h, quadrants, {.colours = JpegColours::Ycck})},
        {"plain CMYK JPEG", EncodeJpeg(w, h, quadrants, {.colours = JpegColours::Cmyk, .adobeMarker = false})},
        {"progressive YCCK JPEG", EncodeJpeg(w, h, quadrants, {.colours = JpegColours::Ycck, .progressive = true})},
        {"RGB PNG", EncodePng(w, h, quadrants)},
        {"opaque RGBA PNG", EncodePng(w, h, quadrants, {.colourType = PNG_COLOR_TYPE_RGB_ALPHA})},
        {"palette PNG", EncodePng(w, h, quadrants, {.colourType = PNG_COLOR_TYPE_PALETTE})},
        {"16-bit RGB PNG", EncodePng(w, h, quadrants, {.bitDepth = 16})},
        {"16-bit RGBA PNG", EncodePng(w, h, quadrants, {.colourType = PNG_COLOR_TYPE_RGB_ALPHA, .bitDepth = 16})},
        {"interlaced PNG", EncodePng(w, h, quadrants, {.interlaced = true})},
    };
    TempFolder folder;
    for (const GoodCase& good : cases) {
        // The name says JPEG whatever the content: the content decides.
        const auto path = folder / "kita.jpg";
        WriteFile(path, good.bytes);
        Picture picture;
        // 2048 is larger than both sides, so the picture comes back at full size.
        const PictureReport report = ReadPictureFile(path.c_str(), 2048, &picture);
        ASSERT_EQ(report.fault, PictureFault::None) << good.name << ": " << report.reason;
        ASSERT_EQ(picture.width, w) << good.name;
        ASSERT_EQ(picture.height, h) << good.name;
        const struct {
            unsigned x, y;
            uint32_t colour;
        } samples[] = {{8, 8, 0xFFFF0000u}, {56, 8, 0xFF00FF00u}, {8, 40, 0xFF0000FFu}, {56, 40, 0xFFFFFFFFu}};
        for (const auto& sample : samples) {
            // Indexing by w is valid because no shrinking happened; rows are stored top to bottom.
            const uint32_t pixel = picture.pixels[size_t{sample.y} * w + sample.x];
            EXPECT_LE(ChannelDistance(pixel, sample.colour), 8)
                << good.name << " at " << sample.x << "," << sample.y << " got " << std::hex << pixel;
        }
    }
}

// Grey and partly transparent files: a mid grey stays mid grey at 8 and 16
// bits; half-transparent pixels are laid over black.
TEST(PictureReader, ReadsGreysAndLaysTransparencyOverBlack)
{
    const PixelSource grey = [](unsigned, unsigned) { return 0x808080u; };
    const PixelSource orange = [](unsigned, unsigned) { return 0xFF8000u; };
    // Laying a pixel over black scales each channel by alpha / 255. Grey 0x80 at alpha 128 gives
    // 0x80 * 128 / 255, about 0x40. Orange 0xFF8000 gives about 0x804000, and alpha 0 leaves
    // opaque black.
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        uint32_t expected;
    } cases[] = {
        {"grey JPEG", EncodeJpeg(16, 16, grey, {.colours = JpegColours::Grey}), 0xFF808080u},
        {"grey PNG", EncodePng(16, 16, grey, {.colourType = PNG_COLOR_TYPE_GRAY}), 0xFF808080u},
        {"16-bit grey PNG", EncodePng(16, 16, grey, {.colourType = PNG_COLOR_TYPE_GRAY, .bitDepth = 16}), 0xFF808080u},
        {"half-transparent grey PNG", EncodePng(16, 16, grey, {.colourType = PNG_COLOR_TYPE_GRAY_ALPHA, .alpha = 128}),
         0xFF404040u},
        {"half-transparent RGBA PNG", EncodePng(16, 16, orange, {.colourType = PNG_COLOR_TYPE_RGB_ALPHA, .alpha = 128}),
         0xFF804000u},
        {"transparent RGBA PNG", EncodePng(16, 16, orange, {.colourType = PNG_COLOR_TYPE_RGB_ALPHA, .alpha = 0}),
         0xFF000000u},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        WriteFile(folder / "p", c.bytes);
        Picture picture;
        const PictureReport report = ReadPictureFile((folder / "p").c_str(), 2048, &picture);
        ASSERT_EQ(report.fault, PictureFault::None) << c.name << ": " << report.reason;
        // Pixel (8, 8) of each 16 x 16 picture.
        EXPECT_LE(ChannelDistance(picture.pixels[8 * 16 + 8], c.expected), 2)
            << c.name << " got " << std::hex << picture.pixels[8 * 16 + 8];
    }
}

// Larger pictures come back within the side asked for, still the same picture.
TEST(PictureReader, ReducesLargePicturesToTheSideAskedFor)
{
    // Worked numbers for a 640 x 160 source and side 256. JPEG at 4/8 would be 320 wide, too wide,
    // so 3/8 gives 240 x 60. For the panorama, 4096 / 8 = 512 is still too wide, and 2 x 2 blocks
    // halve 512 x 8 to 256 x 4. For PNG, blocks of 2 give 320, so blocks of 3 give 640 / 3 = 213
    // and 160 / 3 = 53, rounded down. The one-row PNG expects height 1 even though 1 / 3 rounds to
    // 0.
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        unsigned maxSide, width, height;
    } cases[] = {
        // The decoder's largest n/8 scale that fits: 3/8.
        {"JPEG", EncodeJpeg(640, 160, QuadrantsOf(640, 160)), 256, 240, 60},
        {"progressive JPEG", EncodeJpeg(640, 160, QuadrantsOf(640, 160), {.progressive = true}), 256, 240, 60},
        {"CMYK JPEG", EncodeJpeg(640, 160, QuadrantsOf(640, 160), {.colours = JpegColours::Cmyk}), 256, 240, 60},
        // A panorama: 1/8 leaves 512 x 8, then blocks of 2 x 2 averaged.
        {"JPEG wider than eight times the side", EncodeJpeg(4096, 64, QuadrantsOf(4096, 64)), 256, 256, 4},
        // Blocks of 3 x 3 averaged.
        {"PNG", EncodePng(640, 160, QuadrantsOf(640, 160)), 256, 213, 53},
        {"one-row PNG", EncodePng(640, 1, [](unsigned x, unsigned) { return x < 320 ? 0xFF0000u : 0x00FF00u; }), 256,
         213, 1},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        WriteFile(folder / "big", c.bytes);
        Picture picture;
        const PictureReport report = ReadPictureFile((folder / "big").c_str(), c.maxSide, &picture);
        ASSERT_EQ(report.fault, PictureFault::None) << c.name << ": " << report.reason;
        EXPECT_EQ(picture.width, c.width) << c.name;
        EXPECT_EQ(picture.height, c.height) << c.name;
        // The buffer size is checked before indexing, so a wrong-sized buffer fails here rather
        // than being read out of range.
        ASSERT_EQ(picture.pixels.size(), size_t{picture.width} * picture.height) << c.name;
        // The top corners must stay red on the left and green on the right, which shows that
        // shrinking keeps left-right order.
        const uint32_t topLeft = picture.pixels[0];
        const uint32_t topRight = picture.pixels[picture.width - 1];
        EXPECT_LE(ChannelDistance(topLeft, 0xFFFF0000u), 8) << c.name << std::hex << " got " << topLeft;
        EXPECT_LE(ChannelDistance(topRight, 0xFF00FF00u), 8) << c.name << std::hex << " got " << topRight;
    }
}

// Stray bytes before the end marker are common in camera files and harm nothing.
TEST(PictureReader, ReadsAJpegWithStrayBytesBeforeItsEnd)
{
    std::vector<unsigned char> bytes = EncodeJpeg(32, 32, QuadrantsOf(32, 32));
    // Inserted just before the last two bytes, the end marker, so the marker still closes the
    // file.
    bytes.insert(bytes.end() - 2, {0x00, 0x12, 0x34});
    TempFolder folder;
    WriteFile(folder / "stray.jpg", bytes);
    Picture picture;
    const PictureReport report = ReadPictureFile((folder / "stray.jpg").c_str(), 2048, &picture);
    EXPECT_EQ(report.fault, PictureFault::None) << report.reason;
    EXPECT_EQ(picture.width, 32u);
}

struct BadCase {
    const char* name;
    std::vector<unsigned char> bytes;
    unsigned maxSide;
    PictureFault fault;
    const char* reason;  // how the reason starts
};

TEST(PictureReader, RefusesBrokenFilesAndSaysWhy)
{
    const std::vector<unsigned char> good = EncodeJpeg(128, 128, Noise);
    const std::vector<unsigned char> goodPng = EncodePng(128, 128, Noise);
    std::vector<unsigned char> garbage(4096);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
    // Where the garbage begins; a corrupt-byte report for that case must not point into the valid
    // part before it.
    const long garbageStart = static_cast<long>(good.size() / 3);
    std::vector<unsigned char> garbageAfterHeader(good.begin(), good.begin() + garbageStart);
    garbageAfterHeader.insert(garbageAfterHeader.end(), garbage.begin(), garbage.end());
    std::vector<unsigned char> pngBadCrc = goodPng;
    // Changes one byte halfway through a valid PNG; the case below expects this to be reported as
    // corruption.
    pngBadCrc[pngBadCrc.size() / 2] ^= 0x55;
    const std::string text = "These are not the pixels you are looking for.\n";

    // Only the two start-marker bytes count as not a picture, while 0xFF 0xD8 0xFF counts as a
    // corrupt JPEG. 65000 / 8 = 8125, and 8125 x 8125 is about 66 million pixels. The progressive
    // case, read at side 8192, is expected to fail on the memory the read needs, not on the pixel
    // count.
    const BadCase cases[] = {
        {"empty", {}, 2048, PictureFault::NotAPicture, "not a JPEG or PNG picture (empty file)"},
        {"garbage", garbage, 2048, PictureFault::NotAPicture, "not a JPEG or PNG picture"},
        {"text", {text.begin(), text.end()}, 2048, PictureFault::NotAPicture, "not a JPEG or PNG picture"},
        {"only the JPEG start marker", {0xFF, 0xD8}, 2048, PictureFault::NotAPicture, "not a JPEG or PNG"},
        {"a JPEG start and nothing else", {0xFF, 0xD8, 0xFF}, 2048, PictureFault::Corrupt, "corrupt at byte"},
        {"JPEG cut in the middle",
         {good.begin(), good.begin() + static_cast<long>(good.size() / 2)},
         2048,
         PictureFault::Corrupt,
         "corrupt at byte"},
        {"JPEG missing its end marker", {good.begin(), good.end() - 2}, 2048, PictureFault::Corrupt, "corrupt at byte"},
        {"JPEG with garbage after its header", garbageAfterHeader, 2048, PictureFault::Corrupt, "corrupt at byte"},
        {"JPEG claiming zero height", WithFrameSize(good, 64, 0), 2048, PictureFault::Corrupt, "corrupt"},
        // Even at 1/8 more than kPictureMaxPixels.
        {"JPEG claiming 65000 x 65000", WithFrameSize(good, 65000, 65000), 2048, PictureFault::TooLarge,
         "too large (65000 x 65000 pixels)"},
        {"progressive JPEG needing gigabytes",
         WithFrameSize(EncodeJpeg(128, 128, Noise, {.progressive = true}), 40000, 40000), 8192, PictureFault::TooLarge,
         "too large (needs more than"},
        {"a PNG signature alone",
         {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0},
         2048,
         PictureFault::Corrupt,
         "corrupt at byte"},
        {"PNG cut in the middle",
         {goodPng.begin(), goodPng.begin() + static_cast<long>(goodPng.size() / 2)},
         2048,
         PictureFault::Corrupt,
         "corrupt at byte"},
        {"PNG with a damaged chunk", pngBadCrc, 2048, PictureFault::Corrupt, "corrupt at byte"},
        {"PNG claiming 100000 x 100000", PngHeaderOnly(100000, 100000), 2048, PictureFault::TooLarge,
         "too large (100000 x 100000 pixels)"},
    };
    TempFolder folder;
    for (const BadCase& bad : cases) {
        const auto path = folder / "broken.jpg";
        WriteFile(path, bad.bytes);
        Picture picture;
        // Set to 7 so that the later check proves a failed read resets the width to 0.
        picture.width = 7;
        const PictureReport report = ReadPictureFile(path.c_str(), bad.maxSide, &picture);
        EXPECT_EQ(report.fault, bad.fault) << bad.name << ": " << report.reason;
        // Only the start of the reason is compared, for the length of the expected text, because
        // the rest holds details such as a byte number.
        EXPECT_EQ(std::strncmp(report.reason, bad.reason, std::strlen(bad.reason)), 0)
            << bad.name << ": " << report.reason;
        // The byte named lies within the file, past the last good data where that is known.
        if (const long byte = CorruptByte(report.reason); byte >= 0) {
            EXPECT_LE(byte, static_cast<long>(bad.bytes.size())) << bad.name;
            // Picks out the garbage-after-header case by its length. There the corrupt byte must
            // lie at or after the point where the garbage begins.
            if (bad.bytes.size() == garbageAfterHeader.size()) {
                EXPECT_GE(byte, garbageStart) << bad.name;
            }
        }
        EXPECT_EQ(picture.width, 0u) << bad.name;
        EXPECT_TRUE(picture.pixels.empty()) << bad.name;
    }
}

TEST(PictureReader, RefusesPathsThatAreNotReadableFiles)
{
    TempFolder folder;
    std::filesystem::create_directory(folder / "folder.jpg");
    // A link to itself, so resolving it never ends; the next line makes a link to a name that does
    // not exist.
    std::filesystem::create_symlink(folder / "loop.jpg", folder / "loop.jpg");
    std::filesystem::create_symlink(folder / "missing.jpg", folder / "dangling.jpg");
    // Reasons are compared exactly. The looping link carries the system's error text, while the
    // dangling link and non-regular files get the reader's own wording, and a missing parent
    // folder counts as missing.
    const struct {
        std::string path;
        PictureFault fault;
        const char* reason;
    } cases[] = {
        {(folder / "missing.jpg").string(), PictureFault::Missing, "missing"},
        {(folder / "no-folder" / "kita.jpg").string(), PictureFault::Missing, "missing"},
        {"", PictureFault::Missing, "missing (no file name)"},
        {(folder / "folder.jpg").string(), PictureFault::Unreadable, "unreadable (a folder, not a regular file)"},
        {"/dev/zero", PictureFault::Unreadable, "unreadable (a device, not a regular file)"},
        {(folder / "loop.jpg").string(), PictureFault::Unreadable, "unreadable (Too many levels of symbolic links)"},
        {(folder / "dangling.jpg").string(), PictureFault::Unreadable, "unreadable (a symbolic link to nothing)"},
    };
    for (const auto& c : cases) {
        Picture picture;
        const PictureReport report = ReadPictureFile(c.path.c_str(), 2048, &picture);
        EXPECT_EQ(report.fault, c.fault) << c.path;
        EXPECT_STREQ(report.reason, c.reason) << c.path;
    }
    Picture picture;
    EXPECT_EQ(ReadPictureFile(nullptr, 2048, &picture).fault, PictureFault::Missing);
}

// Reads `path` with the address space limited to what the process uses now
// plus 64 MB; ends the process with 0 when the reader reported running out.
[[noreturn]] void ReadWithLittleMemory(const std::string& path)
{
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    // The first field of /proc/self/statm is the process's total size in pages. Multiplying by
    // 4096 treats pages as 4 KiB, and 64 << 20 adds 64 MiB of headroom.
    const rlim_t limit = static_cast<rlim_t>(pages) * 4096 + (64 << 20);
    // The soft and hard limits are set alike, so the child cannot raise its own limit.
    const rlimit address{limit, limit};
    setrlimit(RLIMIT_AS, &address);
    Picture picture;
    const PictureReport report = ReadPictureFile(path.c_str(), 8192, &picture);
    // The reason goes to stderr, where EXPECT_EXIT looks for "out of memory".
    std::fprintf(stderr, "%s\n", report.reason);
    // Without the exit handlers: they would talk to the display with no memory left.
    std::_Exit(report.fault == PictureFault::OutOfMemory ? 0 : 1);
}

// With too little address space for the pixels, the reader says so instead of
// throwing; each case runs in a child process with its own limit.
TEST(PictureReaderDeathTest, ReportsMemoryRunningOutAsOutOfMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's operator new aborts instead of throwing when memory runs out";
#endif
    // A fresh child, not a fork sharing another test's display connection.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder folder;
    // Headers whose pixels need 144 MB.
    WriteFile(folder / "big.jpg", WithFrameSize(EncodeJpeg(128, 128, Noise), 6000, 6000));
    WriteFile(folder / "big.png", PngHeaderOnly(6000, 6000));
    for (const char* name : {"big.jpg", "big.png"}) {
        // Passes only if the child exits with 0, meaning the reader reported OutOfMemory, and its
        // stderr matches "out of memory".
        EXPECT_EXIT(ReadWithLittleMemory((folder / name).string()), testing::ExitedWithCode(0), "out of memory")
            << name;
    }
}

}  // namespace
