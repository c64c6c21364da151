// The application as a host's window or a Wayland layer surface runs it: no
// full screen, no single-instance rule, no frame-rate guard, and frames paced
// to at most 60 a second with the steps that are due (frame_pacer.h), and the
// room's reflection map drawn once rather than every frame.
#pragma once

#include "render/saver_app.h"
#include "shell/frame_pacer.h"
#include "shell/host_request.h"

#include <string>

// What a hosted mode does before anything else: the text of a message box goes
// to stderr, as a saver in a host's window or over the desktop can show no
// box, and a command line that could not be read is refused. False when refused.
bool StartHostedMode(const HostRequest& request);
// A hosted mode's failure, on stderr.
void ComplainOnStderr(const std::string& text);

class HostedSaverApp final : public SaverApp {
public:
    enum class Input {
        None,  // in a host's window: the host owns the keyboard and the pointer
        Own,   // on a layer surface: keys, buttons, the wheel and motion as in /s
    };
    HostedSaverApp(bool fpsRequested, Input input);

    // A host starts one copy per monitor, all in the same second, and the
    // layer shell forks one per output: the process and its window set each
    // copy's scene apart.
    uint32_t SceneSeed() const override;
    HRESULT InitSceneOnce() override;
    // Waits for the frame's turn, then runs the steps that are due: all but
    // the last as headless frames, the last as this frame's step, so that the
    // sequence is the same as one step per frame. A layer surface whose
    // pictures the compositor stopped showing pauses here.
    HRESULT StepFrame() override;

private:
    bool showFps;
    Input input;
    FramePacer pacer;
};
