// Frame-rate measuring: a one-second window for the statistics line and a
// five-second window for the guard that ends the program above 65 frames
// per second (the scene advances a fixed step per frame, made for 60 Hz).
#pragma once

#include <cstdint>

struct FrameRateWindows {
    float shortWindowStart = 0.0f;
    uint32_t shortWindowFrames = 0;
    bool longWindowStarted = false;
    float longWindowStart = 0.0f;
    uint32_t longWindowFrames = 0;
    float longWindowRate = 0.0f;
};

extern FrameRateWindows frameRateWindows;
extern int32_t rateTooHigh;
extern int32_t closeRequested;

// The frame-rate message in code page 932, shown at the close when the
// guard fired.
extern const char frameRateMessage[];
