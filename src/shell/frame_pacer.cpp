#include "shell/frame_pacer.h"

#include <algorithm>
#include <cmath>

double FramePacer::NextFrameAt() const
{
    return sceneTime ? *sceneTime + stepSeconds : 0.0;
}

int FramePacer::StartFrame(double now)
{
    if (!sceneTime) {
        sceneTime = now;
        return 1;
    }
    // The tolerance keeps a frame that starts exactly on time at one step.
    double due = std::floor((now - *sceneTime) / stepSeconds + 1e-6);
    int steps = static_cast<int>(std::clamp(due, 1.0, static_cast<double>(maxStepsPerFrame)));
    *sceneTime += steps * stepSeconds;
    if (now - *sceneTime >= stepSeconds)
        sceneTime = now;
    return steps;
}
