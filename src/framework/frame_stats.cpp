/*
 * Counts presented frames in two windows fed by the absolute clock. A window of just over one
 * second refreshes framesPerSecond and the statistics text. A window of just over five seconds
 * feeds the frame-rate guard, which only raises rateTooHigh and closeRequested; the main loop
 * notices closeRequested and closes the window.
 */
#include "framework/frame_stats.h"

#include "framework/app_shell.h"
#include "framework/frame_benchmark.h"
#include "framework/frame_timer.h"

#include <cstdio>

FrameRateWindows frameRateWindows;
int32_t rateTooHigh = 0;
int32_t closeRequested = 0;

const char frameRateMessage[] =
    "\x66\x70\x73\x82\xAA\x36\x35\x88\xC8\x8F\xE3\x82\xC5\x93\xAE\x8D\xEC\x82\xB5\x82\xDC\x82\xB5\x82"
    "\xBD\x81\x42\x0A\x0A\x82\xB1\x82\xCC\x83\x58\x83\x4E\x83\x8A\x81\x5B\x83\x93\x83\x5A\x81\x5B\x83"
    "\x6F\x81\x5B\x82\xCD\x36\x30\x66\x70\x73\x82\xC5\x82\xCC\x93\xAE\x8D\xEC\x82\xF0\x91\x7A\x92\xE8"
    "\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x82\xCC\x82\xC5\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB7"
    "\x81\x42\x0A\x0A\x89\xE6\x96\xCA\x82\xCC\x83\x8A\x83\x74\x83\x8C\x83\x62\x83\x56\x83\x85\x83\x8C"
    "\x81\x5B\x83\x67\x82\xF0\x36\x30\x83\x77\x83\x8B\x83\x63\x82\xC9\x90\xDD\x92\xE8\x82\xB5\x82\xC4"
    "\x82\xA9\x82\xE7\x8D\xC4\x93\x78\x8E\x8E\x8D\x73\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2\x81\x42";

void AppShell::RefreshFrameStats()
{
    CountFrameAt(static_cast<float>(FrameTimer(TimerCommand::GetAbsoluteTime)));
}

void AppShell::CountFrameAt(float now)
{
    FrameRateWindows& w = frameRateWindows;
    w.shortWindowFrames += 1;
    // The long window starts at the first counted frame rather than at clock zero.
    if (!w.longWindowStarted) {
        w.longWindowStart = now;
        w.longWindowStarted = true;
    }
    w.longWindowFrames += 1;

    if (now - w.longWindowStart > 5.0f) {
        w.longWindowRate = static_cast<float>(w.longWindowFrames) / (now - w.longWindowStart);
        w.longWindowStart = now;
        w.longWindowFrames = 0;
        // For example, 330 frames over 5.05 s gives about 65.3 per second and fires the guard. A
        // hosted run or a benchmark run never fires it.
        if (w.longWindowRate > 65.0f && !hosted && !FrameBenchmarkRequested()) {
            rateTooHigh = 1;
            closeRequested = 1;
        }
    }

    if (now - w.shortWindowStart > 1.0f) {
        framesPerSecond = static_cast<float>(w.shortWindowFrames) / (now - w.shortWindowStart);
        w.shortWindowStart = now;
        w.shortWindowFrames = 0;
        // Produces text such as "59.94 fps (800x600)", cut to the buffer's size by snprintf.
        std::snprintf(frameStats, sizeof(frameStats), "%.02f fps (%dx%d)", framesPerSecond,
                      static_cast<int>(backBufferDesc.Width), static_cast<int>(backBufferDesc.Height));
    }
}
