/*
 * Tests the screensaver application's construction defaults and its one-time scene setup. A
 * subclass records the loading flag at every WM_PAINT, and a window procedure forwards each
 * message to whatever theApp points at, so paints raised during setup reach the app under test.
 * The setup tests check that loading is still set at the first paint and cleared afterwards, that
 * the input manager is built with zeroed device records, and that the scene generator is seeded
 * from the clock second. The fixture zeroes the global pauseCount before each test.
 */
#include "render/saver_app.h"

#include "scene/scene_random.h"
#include "scene/scene_state.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

namespace {

// Notes whether the scene was still loading when the setup's paint arrived.
class PaintWatchingApp : public SaverApp {
public:
    // Records the loading flag before handing the message to the base handler unchanged, so the
    // base paint handling still runs.
    LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT)
            paintsWhileLoading.push_back(loading != FALSE);
        return SaverApp::HandleMessage(hwnd, message, wParam, lParam);
    }
    std::vector<bool> paintsWhileLoading;
};

// Only works while theApp points at the app that owns the window being created.
LRESULT CALLBACK ForwardToApp(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return theApp->HandleMessage(hwnd, message, wParam, lParam);
}

class SaverAppTest : public ::testing::Test {
protected:
    // pauseCount is global, so counts left by earlier tests would otherwise reach the constructor
    // check.
    void SetUp() override { pauseCount = 0; }
};

TEST_F(SaverAppTest, ConstructedForTheScreensaver)
{
    SaverApp app;
    EXPECT_STREQ(app.title, "Quib");
    EXPECT_TRUE(app.enumerator.usesDepthBuffer);
    EXPECT_TRUE(app.startFullScreen);
    ASSERT_NE(app.font, nullptr);
    EXPECT_STREQ(app.font->faceName, "Arial");
    EXPECT_EQ(app.font->pointHeight, 12u);
    EXPECT_EQ(app.font->fontFlags, static_cast<DWORD>(FONT_BOLD));
    EXPECT_TRUE(app.loading);
    EXPECT_EQ(app.inputManager, nullptr);
    EXPECT_EQ(app.sphereMesh, nullptr);
    EXPECT_EQ(app.cubeMap, nullptr);
    for (IDirect3DTexture9* texture : app.wallTextures)
        EXPECT_EQ(texture, nullptr);
    // Constructing a single app is expected to raise the counter from zero to exactly one.
    EXPECT_EQ(pauseCount, 1);
}

TEST_F(SaverAppTest, SetupPaintsWhileLoadingAndRegistersTheInputDevices)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = ForwardToApp;
    windowClass.lpszClassName = "SaverAppTestWindow";
    RegisterClassA(&windowClass);
    {
        PaintWatchingApp app;
        app.window = CreateWindowExA(0, "SaverAppTestWindow", "Quib", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr,
                                     nullptr, nullptr, nullptr);
        ASSERT_NE(app.window, nullptr);
        // Drops paints recorded during window creation, so only paints raised by the setup are
        // checked.
        app.paintsWhileLoading.clear();

        ASSERT_EQ(app.InitSceneOnce(), S_OK);
        ASSERT_FALSE(app.paintsWhileLoading.empty());
        EXPECT_TRUE(app.paintsWhileLoading.front());
        EXPECT_FALSE(app.loading);

        ASSERT_NE(app.inputManager, nullptr);
        const DIACTIONFORMATA& format = app.inputManager->actionFormat;
        EXPECT_STREQ(format.tszActionMap, "Orlan Game");
        EXPECT_EQ(format.dwNumActions, 8u);
        EXPECT_EQ(format.dwGenre, 0x24000000u);
        EXPECT_EQ(format.lAxisMin, -100);
        EXPECT_EQ(format.lAxisMax, 100);
        EXPECT_EQ(format.dwBufferSize, 16u);
        // The system keyboard takes the arrow keys at least.
        EXPECT_GE(app.inputManager->entryCount, 1u);
        InputDeviceEntry* entries = nullptr;
        DWORD count = 0;
        ASSERT_EQ(app.inputManager->GetDevices(&entries, &count), S_OK);
        for (DWORD i = 0; i < count; ++i) {
            ASSERT_NE(entries[i].state, nullptr);
            const auto* record = static_cast<const unsigned char*>(entries[i].state);
            // Each device's state record must start all zero, byte by byte, before any input has
            // been read.
            for (size_t b = 0; b < inputDeviceStateBytes; ++b)
                EXPECT_EQ(record[b], 0);
        }
        DestroyWindow(app.window);
        app.window = nullptr;
    }
    UnregisterClassA("SaverAppTestWindow", nullptr);
}

TEST_F(SaverAppTest, SetupSeedsTheSceneGeneratorWithTheTimeInSeconds)
{
    std::vector<int> afterSetup, fromSeed;
    time_t before, after;
    // Repeats the run until the clock second is the same before and after it, so the seed setup
    // read must equal before; for example, before 1000 and after 1001 forces another pass.
    do {
        before = std::time(nullptr);
        SaverApp app;
        app.InitSceneOnce();
        afterSetup.clear();
        for (int i = 0; i < 5; ++i)
            afterSetup.push_back(SceneRand());
        after = std::time(nullptr);
        app.FreeInputManager();
    } while (before != after);
    // Reseeding with that same second must reproduce the five values drawn after setup.
    SeedSceneRandom(static_cast<uint32_t>(before));
    for (int i = 0; i < 5; ++i)
        fromSeed.push_back(SceneRand());
    EXPECT_EQ(afterSetup, fromSeed);
}

}  // namespace
