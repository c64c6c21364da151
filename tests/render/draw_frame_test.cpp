// The draw hook: its order and failure paths against recording doubles, and
// what it puts on a real back buffer.
#include "render/saver_app.h"

#include "device_window.h"
#include "recording_doubles.h"
#include "render/headless_frame.h"
#include "scene/device_resources.h"
#include "scene/rest_pose.h"
#include "scene/scene_state.h"
#include "sim/pointer_input.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

size_t IndexOf(const CallLog& log, const std::string& name, size_t from = 0)
{
    for (size_t i = from; i < log.size(); ++i)
        if (log[i].name == name)
            return i;
    return log.size();
}

size_t CountOf(const CallLog& log, const std::string& name)
{
    return size_t(std::count_if(log.begin(), log.end(), [&](const LoggedCall& c) { return c.name == name; }));
}

// A SaverApp whose device and device objects are the recording doubles.
class RecordedFrame : public testing::Test {
protected:
    void SetUp() override
    {
        app.device = &device;
        app.effect = &effect;
        app.sphereMesh = &sphere;
        app.envMapRenderer = renderer.get();
        app.backBufferDesc.Width = 640;
        app.backBufferDesc.Height = 480;
        for (int i = 0; i < 6; ++i)
            app.wallTextures[i] = reinterpret_cast<IDirect3DTexture9*>(&wallTags[i]);
        sceneState.userInteracting = 0;
        sceneState.showStats = 0;
    }
    void TearDown() override
    {
        app.device = nullptr;
        app.effect = nullptr;
        app.sphereMesh = nullptr;
        app.envMapRenderer = nullptr;
        for (IDirect3DTexture9*& texture : app.wallTextures)
            texture = nullptr;
    }
    void FailEnvironmentMap(HRESULT code)
    {
        renderer = std::make_unique<RecordingEnvMapRenderer>(log, code);
        app.envMapRenderer = renderer.get();
    }

    CallLog log;
    DeviceDouble device{log};
    RecordingEffect effect{log, 1};
    RecordingMesh sphere{log};
    std::unique_ptr<RecordingEnvMapRenderer> renderer = std::make_unique<RecordingEnvMapRenderer>(log, S_OK);
    int wallTags[6] = {};
    SaverApp app;
};

TEST_F(RecordedFrame, DrawsEnvironmentRoomAndCreatureInOrderWithinOneScene)
{
    ASSERT_EQ(app.DrawFrame(), S_OK);

    const size_t cubeEnd = IndexOf(log, "env.End");
    const size_t clear = IndexOf(log, "Clear");
    const size_t begin = IndexOf(log, "BeginScene");
    const size_t effectBegin = IndexOf(log, "effect.Begin");
    const size_t end = IndexOf(log, "EndScene");
    ASSERT_LT(cubeEnd, clear);
    ASSERT_LT(clear, begin);
    ASSERT_LT(begin, effectBegin);
    ASSERT_LT(effectBegin, end);
    EXPECT_EQ(end, log.size() - 1);
    EXPECT_EQ(log[clear].first, DWORD(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));
    EXPECT_EQ(log[clear].second, 0x000000FFu);
    EXPECT_EQ(CountOf(log, "env.Face"), 6u);

    // Six walls per cube face and once more in the scene, textured in the
    // order north, south, east, west, floor, ceiling.
    std::vector<const void*> sceneTextures;
    for (size_t i = begin; i < effectBegin; ++i)
        if (log[i].name == "SetTexture")
            sceneTextures.push_back(log[i].data);
    ASSERT_EQ(sceneTextures.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(sceneTextures[size_t(i)], &wallTags[i]);
    EXPECT_EQ(CountOf(log, "DrawPrimitiveUP"), 7u * 6u + 8u);

    // View and projection reach the effect before its passes, and the
    // creature's vertices are described without texture coordinates.
    for (const char* parameter : {"matWorld", "matView", "matProject"}) {
        auto set = std::find_if(log.begin(), log.begin() + long(effectBegin), [&](const LoggedCall& c) {
            return c.name == "effect.SetMatrix" && c.parameter == parameter;
        });
        EXPECT_NE(set, log.begin() + long(effectBegin)) << parameter;
    }
    size_t lastFvf = 0;
    for (size_t i = begin; i < effectBegin; ++i)
        if (log[i].name == "SetFVF")
            lastFvf = i;
    EXPECT_EQ(log[lastFvf].first, DWORD(D3DFVF_XYZ | D3DFVF_NORMAL));
}

// Host mode runs the steps a slow frame owes as headless frames, so a seed
// must swim the same whether every step is drawn or not.
TEST_F(RecordedFrame, LeavesTheSceneAsAHeadlessFrameDoes)
{
    SetPointerInput(nullptr);
    StartHeadless(sceneState, 4242);
    for (int frame = 0; frame < 240; ++frame) {
        ASSERT_EQ(app.StepFrame(), S_OK);
        ASSERT_EQ(app.DrawFrame(), S_OK);
    }
    const SceneState drawn = sceneState;
    StartHeadless(sceneState, 4242);
    for (int frame = 0; frame < 240; ++frame)
        RunHeadlessFrame(sceneState);

    EXPECT_EQ(sceneState.simClock, drawn.simClock);
    EXPECT_EQ(sceneState.drawFadeClock, drawn.drawFadeClock);
    for (auto member : {&SceneState::worldPosition, &SceneState::worldForward, &SceneState::worldUp,
                        &SceneState::followPoint, &SceneState::cameraEye}) {
        EXPECT_EQ((sceneState.*member).x, (drawn.*member).x);
        EXPECT_EQ((sceneState.*member).y, (drawn.*member).y);
        EXPECT_EQ((sceneState.*member).z, (drawn.*member).z);
    }
    EXPECT_EQ(sceneState.frameFov, drawn.frameFov);
    EXPECT_EQ(sceneState.creatureHue, drawn.creatureHue);
    EXPECT_EQ(sceneState.creatureSaturation, drawn.creatureSaturation);
}

TEST_F(RecordedFrame, WhileTheUserInteractsTheCreatureIsDrawnUnlitInWhite)
{
    sceneState.userInteracting = 1;
    ASSERT_EQ(app.DrawFrame(), S_OK);
    const size_t effectBegin = IndexOf(log, "effect.Begin");
    DWORD ambient = 0;
    bool lights[2] = {true, true};
    for (size_t i = IndexOf(log, "BeginScene"); i < effectBegin; ++i) {
        if (log[i].name == "SetRenderState" && log[i].first == D3DRS_AMBIENT)
            ambient = log[i].second;
        if (log[i].name == "LightEnable")
            lights[log[i].first] = log[i].second != FALSE;
    }
    EXPECT_EQ(ambient, 0x00FFFFFFu);
    EXPECT_FALSE(lights[0]);
    EXPECT_FALSE(lights[1]);
}

TEST_F(RecordedFrame, ThatCannotRenderTheEnvironmentEndsWithItsCodeBeforeAnyScene)
{
    FailEnvironmentMap(D3DERR_INVALIDCALL);
    const float clock = sceneState.drawFadeClock;
    EXPECT_EQ(app.DrawFrame(), D3DERR_INVALIDCALL);
    EXPECT_EQ(IndexOf(log, "Clear"), log.size());
    EXPECT_EQ(IndexOf(log, "BeginScene"), log.size());
    // The clock and the camera have still advanced.
    EXPECT_GT(sceneState.drawFadeClock, clock);
    EXPECT_NE(sceneState.frameFov, 0.0f);
}

TEST_F(RecordedFrame, WhoseSceneCannotBeginSucceedsWithoutDrawing)
{
    device.beginSceneResult = D3DERR_INVALIDCALL;
    const size_t facesDrawn = 6 * 6;
    EXPECT_EQ(app.DrawFrame(), S_OK);
    EXPECT_EQ(CountOf(log, "DrawPrimitiveUP"), facesDrawn);
    EXPECT_EQ(CountOf(log, "EndScene"), 0u);
    EXPECT_EQ(CountOf(log, "effect.Begin"), 0u);
}

// A whole frame on a real device, the camera placed by hand.
class RealFrame : public SaverAppOnDevice {
protected:
    RealFrame() : SaverAppOnDevice(320, 240) {}

    void SetUp() override
    {
        SaverAppOnDevice::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(app.CreateDeviceObjects(), S_OK);
        ASSERT_EQ(app.AcquireVolatileObjects(), S_OK);

        BuildRestPose(sceneState);
        // A side view of the resting creature at the room's centre, held for
        // the whole test: the first draw's random shot is skipped.
        sceneState.frameFov = sceneState.shotFov = 0.6f;
        sceneState.cameraEye = {60.0f, 0.0f, 0.0f};
        sceneState.shotKind = 0;
        sceneState.shotTimer = 0.0f;
        sceneState.shotDuration = 1000.0f;
        sceneState.worldPosition = sceneState.prevWorldPosition = {0.0f, 0.0f, 0.0f};
        // A blue coloured phase that lasts.
        sceneState.creatureHue = 240.0;
        sceneState.creatureSaturation = sceneState.saturationTarget = 0.8;
        sceneState.hueTimer = 0.0f;
        sceneState.huePhaseLength = 1000.0f;
        sceneState.userInteracting = 0;
        sceneState.showStats = 0;
    }
};

TEST_F(RealFrame, RoomFillsThePictureAndTheCreatureIsTintedUntilTheUserHoldsIt)
{
    ASSERT_EQ(app.DrawFrame(), S_OK);
    std::vector<D3DCOLOR> coloured = window.ReadBackBuffer();
    ASSERT_EQ(coloured.size(), 320u * 240u);
    // No pixel of the clear colour: the walls cover everything.
    EXPECT_EQ(std::count(coloured.begin(), coloured.end(), D3DCOLOR(0xFF0000FF)), 0);

    sceneState.userInteracting = 1;
    ASSERT_EQ(app.DrawFrame(), S_OK);
    std::vector<D3DCOLOR> white = window.ReadBackBuffer();

    // The picture's centre is the creature's body. Tinted blue it is far
    // bluer than the same reflection drawn in white.
    auto blueness = [](D3DCOLOR c) {
        Pixel rgb = PixelOf(c);
        return (rgb.b + 1.0) / (std::max(rgb.r, rgb.g) + 1.0);
    };
    const size_t centre = 120 * 320 + 160;
    EXPECT_GT(blueness(coloured[centre]), 2.0 * blueness(white[centre]))
        << std::hex << coloured[centre] << " " << white[centre];
    // Away from the creature the room itself is unchanged.
    EXPECT_EQ(coloured[5 * 320 + 5], white[5 * 320 + 5]);
}

TEST_F(RealFrame, StatisticsLineShowsInYellowAtTheTopLeftOnlyWhileShown)
{
    std::snprintf(app.frameStats, sizeof app.frameStats, "60.00 fps (320x240), X8R8G8B8 (D24S8)");
    auto yellowPixels = [&](int width, int height) {
        std::vector<D3DCOLOR> pixels = window.ReadBackBuffer();
        int count = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                Pixel c = PixelOf(pixels[size_t(y) * 320 + size_t(x)]);
                count += c.r > 200 && c.g > 200 && c.b < 40;
            }
        return count;
    };
    for (uint8_t shown : {1, 0, 1}) {
        SCOPED_TRACE(int(shown));
        sceneState.showStats = shown;
        ASSERT_EQ(app.DrawFrame(), S_OK);
        if (shown)
            EXPECT_GT(yellowPixels(120, 20), 40);
        else
            EXPECT_EQ(yellowPixels(320, 240), 0);
    }
}

// Host mode's map, drawn once along the room's axes and looked up through the
// camera's turn, shows the creature what the map drawn every frame shows it,
// seen from any side, and leaves every pixel of the room as it was.
TEST_F(RealFrame, MapDrawnOnceReflectsWhatTheMapOfEachFrameReflects)
{
    const D3DXVECTOR3 eyes[] = {
        {60.0f, 0.0f, 0.0f}, {42.0f, 0.0f, -42.0f}, {-40.0f, 30.0f, -45.0f}, {20.0f, -25.0f, -50.0f}};
    for (const D3DXVECTOR3& eye : eyes) {
        SCOPED_TRACE(testing::Message() << "eye " << eye.x << ", " << eye.y << ", " << eye.z);
        sceneState.cameraEye = eye;
        sceneState.frameFov = sceneState.shotFov = 0.2f;  // a close-up
        const SceneState shot = sceneState;
        auto draw = [&](bool drawnOnce, uint8_t interacting) {
            if (drawnOnce != app.environmentMapDrawnOnce) {
                app.environmentMapDrawnOnce = drawnOnce;
                app.ReleaseVolatileObjects();
                EXPECT_EQ(app.AcquireVolatileObjects(), S_OK);
                // The map of each frame is looked up untransformed, as a new device starts.
                const D3DXMATRIX identity = UnitMatrix();
                window.device->SetTransform(D3DTS_TEXTURE0, &identity);
            }
            sceneState = shot;
            sceneState.userInteracting = interacting;
            EXPECT_EQ(app.DrawFrame(), S_OK);
            return window.ReadBackBuffer();
        };
        const std::vector<D3DCOLOR> eachFrame = draw(false, 0);
        const std::vector<D3DCOLOR> white = draw(false, 1);
        const std::vector<D3DCOLOR> once = draw(true, 0);
        ASSERT_EQ(once.size(), eachFrame.size());

        // The creature is where its tint changes the picture.
        size_t creaturePixels = 0, roomPixelsChanged = 0;
        double error = 0.0;
        for (size_t i = 0; i < once.size(); ++i) {
            if (eachFrame[i] == white[i]) {
                roomPixelsChanged += once[i] != eachFrame[i];
                continue;
            }
            ++creaturePixels;
            const Pixel a = PixelOf(eachFrame[i]), b = PixelOf(once[i]);
            error += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        }
        ASSERT_GT(creaturePixels, 10000u);
        EXPECT_LE(error / (3.0 * double(creaturePixels)), 2.0);
        EXPECT_EQ(roomPixelsChanged, 0u);
    }
}

}  // namespace
