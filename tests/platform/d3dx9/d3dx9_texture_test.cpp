#include <gmock/gmock.h>

#include "platform/d3dx9/device_fixture.h"
#include "platform/d3dx9/jpeg_files.h"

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
    } cases[] = {
        {"missing file", device, missing.c_str()},
        {"not a JPEG", device, garbage.c_str()},
        {"no path", device, nullptr},
        {"no device", nullptr, missing.c_str()},
    };
    for (const auto& bad : cases) {
        IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(0x1);
        EXPECT_LT(D3DXCreateTextureFromFileA(bad.device, bad.path, &texture), 0) << bad.name;
        EXPECT_EQ(texture, nullptr) << bad.name;
    }
    EXPECT_EQ(D3DXCreateTextureFromFileA(device, missing.c_str(), nullptr), D3DERR_INVALIDCALL);
}

}  // namespace
