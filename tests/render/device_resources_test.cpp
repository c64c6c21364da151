// The scene's device hooks and the loading of the room's pictures, on a real
// device under the X display.
#include "scene/device_resources.h"

#include "device_window.h"
#include "platform/win32/native_window.h"
#include "render/saver_app.h"
#include "scene/scene_state.h"

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A folder holding copies of the built pictures, removed afterwards.
class PictureFolder {
public:
    PictureFolder()
    {
        char pattern[] = "/tmp/quib-pictures-XXXXXX";
        path = mkdtemp(pattern);
        for (const char* file : wallPictureFiles)
            fs::copy_file(fs::path(QUIB_BIN_DIR) / file, path / file);
    }
    ~PictureFolder() { fs::remove_all(path); }
    std::string Prefix() const { return path.string() + "/"; }
    fs::path path;
};

struct LoadCase {
    const char* name;
    const char* removed;    // file taken away, or null
    const char* corrupted;  // file overwritten with text, or null
    HRESULT result;
    bool loaded[6];  // north, south, east, west, floor, ceiling
};
void PrintTo(const LoadCase& c, std::ostream* out)
{
    *out << c.name;
}

class WallTextureLoading : public testing::TestWithParam<LoadCase> {
protected:
    void TearDown() override
    {
        for (IDirect3DTexture9*& texture : textures)
            ReleaseAndClear(texture);
    }
    DeviceWindow window{64, 64};
    IDirect3DTexture9* textures[6] = {};
};

TEST_P(WallTextureLoading, LoadsInItsOrderAndStopsAtTheFirstBadPicture)
{
    const LoadCase& c = GetParam();
    ASSERT_NE(window.device, nullptr);
    PictureFolder folder;
    if (c.removed)
        fs::remove(folder.path / c.removed);
    if (c.corrupted)
        std::ofstream(folder.path / c.corrupted, std::ios::trunc) << "not a picture";

    EXPECT_EQ(LoadWallTextures(window.device, folder.Prefix().c_str(), textures), c.result);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(textures[i] != nullptr, c.loaded[i]) << wallPictureFiles[i];
}

// West is read before east, so a bad west picture leaves east unread.
INSTANTIATE_TEST_SUITE_P(
    Pictures, WallTextureLoading,
    testing::Values(LoadCase{"AllPresent", nullptr, nullptr, S_OK, {true, true, true, true, true, true}},
                    LoadCase{"WestMissing", "nishi.jpg", nullptr, E_FAIL, {true, true, false, false, false, false}},
                    LoadCase{"WestCorrupt", nullptr, "nishi.jpg", E_FAIL, {true, true, false, false, false, false}},
                    LoadCase{"CeilingMissing", "tenjo.jpg", nullptr, E_FAIL, {true, true, true, true, true, false}},
                    LoadCase{"NorthCorrupt", nullptr, "kita.jpg", E_FAIL, {false, false, false, false, false, false}}),
    [](const testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

TEST(WallTexturePaths, ThatDoNotFitTheBufferFail)
{
    DeviceWindow window{64, 64};
    ASSERT_NE(window.device, nullptr);
    // With "kita.jpg" the path needs 260 characters and a terminator.
    std::string prefix = std::string(QUIB_BIN_DIR) + std::string(260, '/');
    prefix.resize(252);
    IDirect3DTexture9* textures[6] = {};
    EXPECT_EQ(LoadWallTextures(window.device, prefix.c_str(), textures), E_FAIL);
    for (IDirect3DTexture9* texture : textures)
        EXPECT_EQ(texture, nullptr);
}

TEST(ProgramFolder, IsThePathOfTheRunningProgramUpToItsLastSeparator)
{
    char prefix[wallPicturePathSize];
    ASSERT_EQ(ProgramFolderPrefix(prefix), S_OK);
    EXPECT_EQ(fs::canonical(prefix), fs::canonical(QUIB_BIN_DIR));
    EXPECT_EQ(std::string(prefix).back(), '/');
}

TEST(CubeMap, IsRefusedOnADeviceWithoutCubeTextures)
{
    DeviceWindow window{64, 64};
    ASSERT_NE(window.device, nullptr);
    D3DCAPS9 caps = window.caps;
    caps.TextureCaps &= ~D3DPTEXTURECAPS_CUBEMAP;
    IDirect3DCubeTexture9* cubeMap = nullptr;
    EXPECT_EQ(CreateCubeMap(window.device, caps, D3DFMT_X8R8G8B8, &cubeMap), E_FAIL);
    EXPECT_EQ(cubeMap, nullptr);
}

// The hooks as the framework calls them, on a real device.
class SaverAppHooks : public SaverAppOnDevice {
protected:
    SaverAppHooks() : SaverAppOnDevice(200, 100) {}
};

TEST_F(SaverAppHooks, CreateAndAcquireMakeEveryObjectAndReleaseTwiceIsHarmless)
{
    ASSERT_EQ(app.CreateDeviceObjects(), S_OK);
    EXPECT_NE(app.sphereMesh, nullptr);
    EXPECT_NE(app.effect, nullptr);
    for (IDirect3DTexture9* texture : app.wallTextures)
        EXPECT_NE(texture, nullptr);

    ASSERT_EQ(app.AcquireVolatileObjects(), S_OK);
    EXPECT_NE(app.envMapRenderer, nullptr);
    EXPECT_NE(app.cubeMap, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(SdlWindowOf(window.window)), "CubeMap: Environment cube-mapping");

    // The pointer starts at the back buffer's centre, with no motion to report.
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 100);
    EXPECT_EQ(cursor.y, 50);
    EXPECT_EQ(sceneState.cursorX, 100);
    EXPECT_EQ(sceneState.prevPointerY, 50);
    EXPECT_EQ(sceneState.cursorSpeedX, 0.0f);

    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(app.ReleaseVolatileObjects(), S_OK);
        EXPECT_EQ(app.envMapRenderer, nullptr);
        EXPECT_EQ(app.cubeMap, nullptr);
    }
    // A reset: acquire again on the same objects.
    ASSERT_EQ(app.AcquireVolatileObjects(), S_OK);
    EXPECT_EQ(app.ReleaseVolatileObjects(), S_OK);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(app.DestroyDeviceObjects(), S_OK);
        EXPECT_EQ(app.sphereMesh, nullptr);
        EXPECT_EQ(app.effect, nullptr);
        for (IDirect3DTexture9* texture : app.wallTextures)
            EXPECT_EQ(texture, nullptr);
    }
    EXPECT_EQ(app.ShutdownScene(), S_OK);
    EXPECT_EQ(app.font, nullptr);
    EXPECT_EQ(app.ShutdownScene(), S_OK);
}

}  // namespace
