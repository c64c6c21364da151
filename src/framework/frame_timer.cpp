/*
 * Implements the process-wide stopwatch on the performance counter, keeping all state in
 * file-scope variables. Stop freezes the reading at the stop tick for every command except Start
 * and the absolute clock. Start resumes from the current tick, so the paused span is never
 * reported as elapsed.
 */
#include "framework/frame_timer.h"

#include "platform/win32/windows.h"

namespace {

LONGLONG ticksPerSecond = 0;
LONGLONG stopTicks = 0;
LONGLONG lastElapsedTicks = 0;
bool stopped = false;

// Time stands still while stopped, except for starting and the absolute clock.
bool ReadsStopTime(TimerCommand command)
{
    return command != TimerCommand::Start && command != TimerCommand::GetAbsoluteTime;
}

double CounterTimer(TimerCommand command)
{
    LARGE_INTEGER current{};
    if (stopTicks != 0 && ReadsStopTime(command))
        current.QuadPart = stopTicks;
    else
        QueryPerformanceCounter(&current);
    LONGLONG now = current.QuadPart;

    switch (command) {
    case TimerCommand::Start:
        stopTicks = 0;
        lastElapsedTicks = now;
        stopped = false;
        return 0.0;
    case TimerCommand::Stop:
        if (!stopped) {
            // Setting lastElapsedTicks to the stop tick makes every GetElapsedTime while stopped
            // return 0, which the main loop treats as a frame to skip. A second Stop keeps the
            // first stop tick.
            stopTicks = lastElapsedTicks = now;
            stopped = true;
        }
        return 0.0;
    case TimerCommand::GetAbsoluteTime:
        return static_cast<double>(static_cast<long double>(now) / ticksPerSecond);
    case TimerCommand::GetElapsedTime: {
        double elapsed = static_cast<double>(static_cast<long double>(now - lastElapsedTicks) / ticksPerSecond);
        lastElapsedTicks = now;
        return elapsed;
    }
    }
    return 0.0;
}

}  // namespace

// The performance counter always exists here (it is the monotonic clock), so
// there is no millisecond-clock fallback.
double FrameTimer(TimerCommand command)
{
    if (ticksPerSecond == 0) {
        LARGE_INTEGER frequency{};
        QueryPerformanceFrequency(&frequency);
        ticksPerSecond = frequency.QuadPart;
    }
    return CounterTimer(command);
}
