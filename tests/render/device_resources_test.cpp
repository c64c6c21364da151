// The scene's device hooks and the loading of the room's pictures, on a real
// device under the X display.
#include "scene/device_resources.h"

#include "device_window.h"
#include "scoped_variable.h"
#include "platform/d3dx9/jpeg_files.h"
#include "platform/d3dx9/png_files.h"
#include "platform/win32/native_window.h"
#include "render/saver_app.h"
#include "scene/scene_state.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A folder holding copies of the built pictures (or nothing), removed afterwards.
class PictureFolder {
public:
    explicit PictureFolder(bool withPictures = true)
    {
        char pattern[] = "/tmp/quib-pictures-XXXXXX";
        path = mkdtemp(pattern);
        for (const char* file : wallPictureFiles) {
            if (withPictures)
                fs::copy_file(fs::path(QUIB_BIN_DIR) / file, path / file);
        }
    }
    ~PictureFolder() { fs::remove_all(path); }
    std::string Prefix() const { return path.string() + "/"; }
    // The program's folder alone, no user's or data folder.
    WallPictureFolders ProgramOnly() const { return {"", Prefix(), ""}; }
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

    EXPECT_EQ(LoadWallTextures(window.device, folder.ProgramOnly(), textures), c.result);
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
    [](const testing::TestParamInfo<LoadCase>& paramInfo) { return paramInfo.param.name; });

TEST(WallTexturePaths, OfAnyLengthTheSystemTakesLoad)
{
    DeviceWindow window{64, 64};
    ASSERT_NE(window.device, nullptr);
    // A long way round to the program's folder, far beyond 260 characters.
    std::string prefix = std::string(QUIB_BIN_DIR) + std::string(1000, '/');
    const WallPictureFolders folders{"", prefix, ""};
    IDirect3DTexture9* textures[6] = {};
    EXPECT_EQ(LoadWallTextures(window.device, folders, textures), S_OK);
    for (IDirect3DTexture9*& texture : textures) {
        EXPECT_NE(texture, nullptr);
        ReleaseAndClear(texture);
    }
}

UINT WidthOf(IDirect3DTexture9* texture)
{
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    return desc.Width;
}

// A person's pictures in $XDG_CONFIG_HOME/quib replace the program's face by
// face, as JPEG or PNG under either name; a broken one is not skipped but
// fails the start like a broken picture of the program's, naming the file.
class UsersPictures : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(window.device, nullptr);
        fs::create_directories(config.path / "quib");
    }
    void TearDown() override
    {
        for (IDirect3DTexture9*& texture : textures)
            ReleaseAndClear(texture);
    }
    void Put(const char* name, const std::vector<unsigned char>& bytes)
    {
        WriteFile(config.path / "quib" / name, bytes);
    }
    HRESULT Load()
    {
        ScopedVariable xdg("XDG_CONFIG_HOME", config.path.c_str());
        return LoadWallTextures(window.device, WallPictureFoldersOf(program.Prefix()), textures);
    }
    DeviceWindow window{64, 64};
    IDirect3DTexture9* textures[6] = {};
    PictureFolder program;
    PictureFolder config{false};
};

std::vector<unsigned char> Flat16(uint32_t colour)
{
    return EncodePng(16, 16, [colour](unsigned, unsigned) { return colour; });
}

TEST_F(UsersPictures, ReplaceTheProgramsFaceByFace)
{
    Put("nishi.jpg", Flat16(0xFF00FF));  // PNG content under the JPEG name
    Put("tenjo.png", Flat16(0x00FFFF));
    Put("yuka.jpg", EncodeJpeg(32, 32, [](unsigned, unsigned) { return 0x808000u; }));
    ASSERT_EQ(Load(), S_OK);
    // The program's own pictures are all larger than the user's small ones.
    const UINT userWidth[6] = {0, 0, 0, 16, 32, 16};
    for (int wall = 0; wall < 6; ++wall) {
        if (userWidth[wall] != 0)
            EXPECT_EQ(WidthOf(textures[wall]), userWidth[wall]) << wallPictureFiles[wall];
        else
            EXPECT_GT(WidthOf(textures[wall]), 32u) << wallPictureFiles[wall];
    }
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(textures[3]->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*static_cast<const uint32_t*>(locked.pBits) & 0xFFFFFFu, 0xFF00FFu);
    textures[3]->UnlockRect(0);
}

TEST_F(UsersPictures, ThatAreBrokenFailTheStartAndSayWhichFile)
{
    std::ofstream(config.path / "quib" / "minami.jpg") << "not a picture";
    testing::internal::CaptureStderr();
    EXPECT_EQ(Load(), E_FAIL);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(textures[0], nullptr);
    for (int wall = 1; wall < 6; ++wall)
        EXPECT_EQ(textures[wall], nullptr) << wallPictureFiles[wall];
    EXPECT_NE(printed.find((config.path / "quib" / "minami.jpg").string() + ": not a JPEG or PNG picture"),
              std::string::npos)
        << printed;
}

// The fallback device reads the pictures again: the user hears of each fault once.
// A user's picture that is there but cannot be read fails the start with a
// line naming it and why, at once: never the program's picture in its place,
// never a wait.
struct UnreadableCase {
    const char* name;
    bool longFolder;  // the user's folder deeper than 260 characters
    void (*make)(const fs::path& kita);
    const char* reason;
};

TEST_F(UsersPictures, ThatCannotBeReadAreNamedWithTheReason)
{
    const UnreadableCase cases[] = {
        {"a FIFO", false, [](const fs::path& kita) { ASSERT_EQ(mkfifo(kita.c_str(), 0600), 0); },
         "unreadable (a FIFO, not a regular file)"},
        {"a link to itself", false, [](const fs::path& kita) { fs::create_symlink(kita, kita); },
         "unreadable (Too many levels of symbolic links)"},
        {"a link to nothing", false,
         [](const fs::path& kita) { fs::create_symlink(kita.parent_path() / "gone.jpg", kita); },
         "unreadable (a symbolic link to nothing)"},
        {"a long path", true, [](const fs::path& kita) { std::ofstream(kita) << "not a picture"; },
         "not a JPEG or PNG picture"},
    };
    for (const UnreadableCase& c : cases) {
        SCOPED_TRACE(c.name);
        PictureFolder home{false};
        fs::path configHome = home.path;
        if (c.longFolder)
            configHome = configHome / std::string(150, 'c') / std::string(150, 'd');
        const fs::path kita = configHome / "quib" / "kita.jpg";
        fs::create_directories(kita.parent_path());
        c.make(kita);
        // Opens the FIFO's other end whenever a reader holds it, so that a
        // reader waiting for a writer reads nothing and fails the test rather
        // than hanging it.
        std::atomic<bool> loaded{false};
        std::thread writer([&] {
            while (!loaded && fs::is_fifo(fs::symlink_status(kita))) {
                const int end = open(kita.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (end >= 0)
                    close(end);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        ScopedVariable xdg("XDG_CONFIG_HOME", configHome.c_str());
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadWallTextures(window.device, WallPictureFoldersOf(program.Prefix()), textures), E_FAIL);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed, "quib: " + kita.string() + ": " + c.reason + "\n");
        for (IDirect3DTexture9*& texture : textures)
            ReleaseAndClear(texture);
        loaded = true;
        writer.join();
    }
}

TEST(WallTextureLoadingReport, NamesABadPictureOnceHoweverOftenItIsTried)
{
    DeviceWindow window{64, 64};
    ASSERT_NE(window.device, nullptr);
    PictureFolder folder;
    const struct {
        const char* file;
        bool removed;  // else overwritten with text
        std::string line;
    } cases[] = {
        {"kita.jpg", true, "quib: kita.jpg: missing (looked in " + folder.Prefix() + ")\n"},
        {"minami.jpg", false, "quib: " + folder.Prefix() + "minami.jpg: not a JPEG or PNG picture\n"},
    };
    for (const auto& c : cases) {
        if (c.removed)
            fs::remove(folder.path / c.file);
        else
            std::ofstream(folder.path / c.file, std::ios::trunc) << "not a picture";
        testing::internal::CaptureStderr();
        for (int attempt = 0; attempt < 2; ++attempt) {
            IDirect3DTexture9* textures[6] = {};
            EXPECT_EQ(LoadWallTextures(window.device, folder.ProgramOnly(), textures), E_FAIL);
            for (IDirect3DTexture9*& texture : textures)
                ReleaseAndClear(texture);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line) << c.file;
        fs::copy_file(fs::path(QUIB_BIN_DIR) / c.file, folder.path / c.file, fs::copy_options::overwrite_existing);
    }
}

TEST(ProgramFolder, IsThePathOfTheRunningProgramUpToItsLastSeparator)
{
    std::string prefix;
    ASSERT_EQ(ProgramFolderPrefix(&prefix), S_OK);
    EXPECT_EQ(fs::canonical(prefix), fs::canonical(QUIB_BIN_DIR));
    EXPECT_EQ(prefix.back(), '/');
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

    // The scene's pointer starts at the back buffer's centre, with no motion
    // to report (read as relative motion, the real pointer is not moved).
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
