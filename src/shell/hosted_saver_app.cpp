#include "shell/hosted_saver_app.h"

#include "platform/win32/layer_window.h"
#include "render/headless_frame.h"
#include "scene/scene_state.h"

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point time)
{
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

// Longer than any frame of a shown surface: a surface whose picture is not
// shown by then is hidden, and draws nothing until it is shown again.
constexpr auto shownWithin = std::chrono::milliseconds(250);

}  // namespace

HostedSaverApp::HostedSaverApp(bool fpsRequested, Input inputKind) : showFps(fpsRequested), input(inputKind)
{
    hosted = true;
    startFullScreen = false;
    // The pointer belongs to the host: the scene sees it resting.
    if (input == Input::None)
        SetPointerInput(nullptr);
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
        WaitUntilLayerFrameShown(window, Clock::now() + shownWithin);
    std::this_thread::sleep_until(Clock::time_point(
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(pacer.NextFrameAt()))));
    int steps = pacer.StartFrame(Seconds(Clock::now()));
    for (int i = 1; i < steps; ++i)
        RunHeadlessFrame(sceneState);
    return SaverApp::StepFrame();
}
