#include "shell/hosted_saver_app.h"

#include "platform/win32/layer_window.h"
#include "render/headless_frame.h"
#include "scene/scene_state.h"

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point time)
{
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

// Longer than any frame of a shown surface: a surface whose picture is not
// shown by then is hidden, and draws nothing until it is shown again.
constexpr auto shownWithin = std::chrono::milliseconds(250);

// Every bit of every value moves the result: the scene's generator carries
// only the seed's low bits into the numbers it draws.
uint32_t MixSeed(std::initializer_list<uint32_t> values)
{
    uint32_t seed = 0;
    for (uint32_t value : values) {
        seed = (seed ^ value) * 0x9E3779B1u;
        seed ^= seed >> 16;
    }
    return seed;
}

}  // namespace

bool StartHostedMode(const HostRequest& request)
{
    SetMessageBoxObserver([](const MessageBoxShown& box) {
        std::fprintf(stderr, "%s: %s\n", box.caption.c_str(), box.text.c_str());
        return true;
    });
    if (!request.error.empty()) {
        ComplainOnStderr(request.error);
        return false;
    }
    return true;
}

void ComplainOnStderr(const std::string& text)
{
    std::fprintf(stderr, "Quib: %s\n", text.c_str());
}

HostedSaverApp::HostedSaverApp(bool fpsRequested, Input inputKind) : showFps(fpsRequested), input(inputKind)
{
    hosted = true;
    startFullScreen = false;
    environmentMapDrawnOnce = true;
    // The pointer belongs to the host: the scene sees it resting.
    if (input == Input::None)
        SetPointerInput(nullptr);
}

uint32_t HostedSaverApp::SceneSeed() const
{
    return MixSeed({SaverApp::SceneSeed(), static_cast<uint32_t>(getpid()),
                    static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window))});
}

HRESULT HostedSaverApp::InitSceneOnce()
{
    HRESULT hr = SaverApp::InitSceneOnce();
    if (showFps)
        sceneState.showStats = 1;
    return hr;
}

HRESULT HostedSaverApp::StepFrame()
{
    if (input == Input::Own)
        LayerFrameShownWithin(window, shownWithin);
    std::this_thread::sleep_until(Clock::time_point(
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(pacer.NextFrameAt()))));
    int steps = pacer.StartFrame(Seconds(Clock::now()));
    for (int i = 1; i < steps; ++i)
        RunHeadlessFrame(sceneState);
    return SaverApp::StepFrame();
}
