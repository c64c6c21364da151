#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fstream>

#include "platform/d3dx9/device_fixture.h"
#include "platform/d3dx9/jpeg_files.h"
#include "platform/d3dx9/picture_read_ahead.h"
#include "platform/d3dx9/png_files.h"

namespace {

using TextureFromFile = D3DXTest;

D3DCOLOR TexelAt(IDirect3DTexture9* texture, UINT level, UINT x, UINT y)
{
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* row = reinterpret_cast<const D3DCOLOR*>(static_cast<const unsigned char*>(locked.pBits) +
                                                        static_cast<size_t>(locked.Pitch) * y);
    const D3DCOLOR texel = row[x];
    texture->UnlockRect(level);
    return texel;
}

TEST_F(TextureFromFile, LoadsAManagedTextureWithEveryMipLevel)
{
    TempFolder folder;
    WriteFile(folder / "q.jpg", EncodeJpeg(64, 32, [](unsigned x, unsigned y) { return Quadrants(x, y, 64, 32); }));
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(device, (folder / "q.jpg").c_str(), &texture), D3D_OK);
    ASSERT_NE(texture, nullptr);

    ASSERT_EQ(texture->GetLevelCount(), 7u);  // 64 x 32 down to 1 x 1
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Height, 32u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    ASSERT_EQ(texture->GetLevelDesc(6, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 1u);
    EXPECT_EQ(desc.Height, 1u);

    EXPECT_TRUE(ColourNear(TexelAt(texture, 0, 8, 8), 0xFF0000u, 8));
    EXPECT_TRUE(ColourNear(TexelAt(texture, 0, 56, 8), 0x00FF00u, 8));
    EXPECT_TRUE(ColourNear(TexelAt(texture, 0, 8, 24), 0x0000FFu, 8));
    EXPECT_TRUE(ColourNear(TexelAt(texture, 0, 56, 24), 0xFFFFFFu, 8));
    // Level 4 is 4 x 2: one texel per quadrant. The last is the average of all four.
    EXPECT_TRUE(ColourNear(TexelAt(texture, 4, 0, 0), 0xFF0000u, 8));
    EXPECT_TRUE(ColourNear(TexelAt(texture, 4, 3, 1), 0xFFFFFFu, 8));
    EXPECT_TRUE(ColourNear(TexelAt(texture, 6, 0, 0), 0x808080u, 8));
    EXPECT_EQ(texture->Release(), 0u);
}

// The levels below the first are read by a mip filter without any lock first:
// a quad showing the whole 64 x 32 picture in each pixel samples the 1 x 1
// level, the average of the four quadrants.
TEST_F(TextureFromFile, AMipFilterSamplesTheReducedLevels)
{
    TempFolder folder;
    WriteFile(folder / "q.jpg", EncodeJpeg(64, 32, [](unsigned x, unsigned y) { return Quadrants(x, y, 64, 32); }));
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(device, (folder / "q.jpg").c_str(), &texture), D3D_OK);

    struct Vertex {
        float x, y, z, rhw, u, v;
    };
    const Vertex quad[4] = {
        {0, 0, 0.5f, 1, 0, 0}, {64, 0, 0.5f, 1, 64, 0}, {0, 64, 0.5f, 1, 0, 64}, {64, 64, 0.5f, 1, 64, 64}};
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
    device->EndScene();
    device->SetTexture(0, nullptr);

    EXPECT_TRUE(ColourNear(Pixel(32, 32), 0x808080u, 8));
    EXPECT_TRUE(ColourNear(TexelAt(texture, 6, 0, 0), 0x808080u, 8));
    EXPECT_EQ(texture->Release(), 0u);
}

// Sides that are not powers of two are stretched up, so the picture still spans u and v from 0 to 1.
TEST_F(TextureFromFile, StretchesOtherSizesToPowersOfTwo)
{
    TempFolder folder;
    WriteFile(folder / "odd.jpg", EncodeJpeg(48, 20, [](unsigned x, unsigned y) { return Quadrants(x, y, 48, 20); }));
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(device, (folder / "odd.jpg").c_str(), &texture), D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Height, 32u);
    EXPECT_EQ(texture->GetLevelCount(), 7u);
    EXPECT_TRUE(ColourNear(TexelAt(texture, 0, 4, 4), 0xFF0000u, 8));
    EXPECT_TRUE(ColourNear(TexelAt(texture, 0, 59, 4), 0x00FF00u, 8));
    EXPECT_TRUE(ColourNear(TexelAt(texture, 0, 4, 27), 0x0000FFu, 8));
    EXPECT_TRUE(ColourNear(TexelAt(texture, 0, 59, 27), 0xFFFFFFu, 8));
    texture->Release();
}

// Larger pictures are reduced to 2048 texels a side, whatever the device could
// take, and a PNG named like the program's JPEG files loads by its content.
TEST_F(TextureFromFile, ReducesLargePicturesAndReadsPngByContent)
{
    TempFolder folder;
    const PixelSource quadrants = [](unsigned x, unsigned y) { return Quadrants(x, y, 4096, 64); };
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        UINT width, height;
    } cases[] = {
        {"4096 x 64 JPEG", EncodeJpeg(4096, 64, quadrants), 2048, 32},
        {"4096 x 64 PNG", EncodePng(4096, 64, quadrants), 2048, 32},
        {"48 x 20 palette PNG",
         EncodePng(48, 20, [](unsigned x, unsigned y) { return Quadrants(x, y, 48, 20); },
                   {.colourType = PNG_COLOR_TYPE_PALETTE}),
         64, 32},
    };
    for (const auto& c : cases) {
        WriteFile(folder / "kita.jpg", c.bytes);
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileA(device, (folder / "kita.jpg").c_str(), &texture), D3D_OK) << c.name;
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
        EXPECT_EQ(desc.Width, c.width) << c.name;
        EXPECT_EQ(desc.Height, c.height) << c.name;
        EXPECT_TRUE(ColourNear(TexelAt(texture, 0, 2, 2), 0xFF0000u, 8)) << c.name;
        EXPECT_TRUE(ColourNear(TexelAt(texture, 0, c.width - 3, c.height - 3), 0xFFFFFFu, 8)) << c.name;
        texture->Release();
    }
}

// The caller only sees a failure code; stderr gets one line naming the file and why.
TEST_F(TextureFromFile, SaysOnOneLineOfStderrWhichFileFailedAndWhy)
{
    TempFolder folder;
    std::vector<unsigned char> cut = EncodeJpeg(64, 64, [](unsigned x, unsigned y) { return x * y * 2654435761u; });
    cut.resize(cut.size() / 2);
    WriteFile(folder / "cut.jpg", cut);
    WriteFile(folder / "text.jpg", std::vector<unsigned char>(300, 'a'));
    const struct {
        std::string path;
        std::string line;  // after "<program>: <path>: "
    } cases[] = {
        {(folder / "missing.jpg").string(), "missing"},
        {(folder / "text.jpg").string(), "not a JPEG or PNG picture"},
        {(folder / "cut.jpg").string(), "corrupt at byte " + std::to_string(cut.size())},
    };
    for (const auto& c : cases) {
        IDirect3DTexture9* texture = nullptr;
        testing::internal::CaptureStderr();
        const HRESULT result = D3DXCreateTextureFromFileA(device, c.path.c_str(), &texture);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, D3DXERR_INVALIDDATA) << c.path;
        EXPECT_THAT(printed, testing::StartsWith(std::string("quib: ") + c.path + ": " + c.line)) << c.path;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    }
}

// Every texel of the first level of the picture at `path`, loaded as a texture.
std::vector<D3DCOLOR> LoadedTexels(IDirect3DDevice9* device, const std::string& path)
{
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(D3DXCreateTextureFromFileA(device, path.c_str(), &texture), D3D_OK) << path;
    if (texture == nullptr)
        return {};
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    std::vector<D3DCOLOR> texels;
    for (UINT y = 0; y < desc.Height; ++y)
        for (UINT x = 0; x < desc.Width; ++x)
            texels.push_back(TexelAt(texture, 0, x, y));
    texture->Release();
    return texels;
}

// Pictures read ahead load as the same files read at load, stretched or not,
// and are taken from what was read ahead even when the file has changed since;
// a file that fails ahead is read again and reported once, and a later call
// drops what an earlier one read.
TEST_F(TextureFromFile, PicturesReadAheadLoadAsTheFilesReadAtLoad)
{
    TempFolder folder;
    const std::string square = (folder / "square.jpg").string();
    const std::string stretched = (folder / "stretched.jpg").string();
    const std::string cut = (folder / "cut.jpg").string();
    WriteFile(square, EncodeJpeg(64, 32, [](unsigned x, unsigned y) { return Quadrants(x, y, 64, 32); }));
    WriteFile(stretched, EncodeJpeg(48, 40, [](unsigned x, unsigned y) { return x * y * 2654435761u; }));
    std::vector<unsigned char> cutBytes = EncodeJpeg(64, 64, [](unsigned x, unsigned y) { return x ^ y; });
    cutBytes.resize(cutBytes.size() / 2);
    WriteFile(cut, cutBytes);
    const std::vector<D3DCOLOR> squareTexels = LoadedTexels(device, square);
    const std::vector<D3DCOLOR> stretchedTexels = LoadedTexels(device, stretched);
    ASSERT_EQ(stretchedTexels.size(), 64u * 64u);

    ReadPicturesAhead({stretched, (folder / "missing.jpg").string()});
    ReadPicturesAhead({cut, stretched, square});
    // The last picture of the queue taken, the reader is done with every file.
    EXPECT_EQ(LoadedTexels(device, square), squareTexels);
    WriteFile(stretched, EncodeJpeg(48, 40, [](unsigned, unsigned) { return 0x204060u; }));
    EXPECT_EQ(LoadedTexels(device, stretched), stretchedTexels);
    // Taken once, then read from the file again.
    const std::vector<D3DCOLOR> rewritten = LoadedTexels(device, stretched);
    ASSERT_FALSE(rewritten.empty());
    EXPECT_TRUE(ColourNear(rewritten[0], 0x204060u, 8));

    IDirect3DTexture9* texture = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(D3DXCreateTextureFromFileA(device, cut.c_str(), &texture), D3DXERR_INVALIDDATA);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_THAT(printed, testing::StartsWith("quib: " + cut + ": corrupt at byte"));
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_EQ(texture, nullptr);
}

// Loads `path` with the address space limited to what the process uses now
// plus `spareMegabytes`; the exit code says which result came back: 0 for
// success, 1 and 2 for the two out-of-memory codes, 3 for anything else.
[[noreturn]] void LoadWithLittleMemory(IDirect3DDevice9* device, const std::string& path, long spareMegabytes)
{
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t limit = static_cast<rlim_t>(pages) * 4096 + static_cast<rlim_t>(spareMegabytes << 20);
    const rlimit address{limit, limit};
    setrlimit(RLIMIT_AS, &address);
    IDirect3DTexture9* texture = nullptr;
    const HRESULT result = D3DXCreateTextureFromFileA(device, path.c_str(), &texture);
    // Without the exit handlers: they would talk to the display with no memory left.
    std::_Exit(result == D3D_OK ? 0 : result == E_OUTOFMEMORY ? 1 : result == D3DERR_OUTOFVIDEOMEMORY ? 2 : 3);
}

using TextureFromFileDeathTest = DeviceTest;

// However little memory is left, a load ends with a result, never with an
// exception: the picture, its stretched copy, the texture's own copy and the
// driver's each take 16 MB or more here.
TEST_F(TextureFromFileDeathTest, RunningOutOfMemoryGivesTheOutOfMemoryCode)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder folder;
    const std::string path = (folder / "big.jpg").string();
    WriteFile(path, EncodeJpeg(2048, 2048, [](unsigned x, unsigned y) { return Quadrants(x, y, 2048, 2048); }));
    EXPECT_EXIT(LoadWithLittleMemory(device, path, 4), testing::ExitedWithCode(1), "");
    for (long spare : {12L, 24L, 40L, 56L, 72L}) {
        EXPECT_EXIT(
            LoadWithLittleMemory(device, path, spare),
            [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) <= 2; }, "")
            << spare << " MB to spare";
    }
}

TEST_F(TextureFromFile, FailsWithoutATextureForBadFilesAndArguments)
{
    TempFolder folder;
    WriteFile(folder / "garbage.jpg", std::vector<unsigned char>(300, 0x5A));
    const std::string missing = (folder / "missing.jpg").string();
    const std::string garbage = (folder / "garbage.jpg").string();
    const struct {
        const char* name;
        IDirect3DDevice9* device;
        const char* path;
        const char* refusal;  // null: the picture's own failure, which is no refusal
    } cases[] = {
        {"missing file", device, missing.c_str(), nullptr},
        {"not a JPEG", device, garbage.c_str(), nullptr},
        {"no path", device, nullptr, "NoPath"},
        {"no device", nullptr, missing.c_str(), "NoDevice"},
    };
    for (const auto& bad : cases) {
        IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(0x1);
        EXPECT_LT(D3DXCreateTextureFromFileA(bad.device, bad.path, &texture), 0) << bad.name;
        if (bad.refusal) {
            EXPECT_EQ(LastRefusal(), bad.refusal) << bad.name;
        }
        EXPECT_EQ(texture, nullptr) << bad.name;
    }
    EXPECT_EQ(D3DXCreateTextureFromFileA(device, missing.c_str(), nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), "NoTextureOut");
}

}  // namespace
