// Host mode's frame clock. The scene is made for one fixed 1/60 s step per
// frame; a host's monitor may refresh faster and its renderer may be slower.
// So frames start at most 60 times a second, and each runs as many steps as
// the time since the scene's last step asks for: the creature keeps its real
// speed. At most four steps run per frame; a longer stall is forgotten rather
// than played back in fast motion.
#pragma once

#include <optional>

class FramePacer {
public:
    static constexpr double stepSeconds = 1.0 / 60.0;
    static constexpr int maxStepsPerFrame = 4;

    // The earliest time the next frame may start (seconds on the caller's clock).
    double NextFrameAt() const;
    // Starts a frame at now (not before NextFrameAt): the steps it runs, 1 to 4.
    int StartFrame(double now);

private:
    std::optional<double> sceneTime;  // the time the last step brought the scene to
};
