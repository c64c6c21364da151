#include "framework/frame_timer.h"

#include "platform/win32/windows.h"

namespace {

bool checkedCounter = false;
bool hasCounter = false;
LONGLONG ticksPerSecond = 0;
LONGLONG stopTicks = 0;
LONGLONG lastElapsedTicks = 0;
double stopSeconds = 0.0;
double lastElapsedSeconds = 0.0;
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

double ClockTimer(TimerCommand command)
{
    double now = stopSeconds != 0.0 && ReadsStopTime(command) ? stopSeconds : timeGetTime() * 0.001;

    switch (command) {
    case TimerCommand::Start:
        stopSeconds = 0.0;
        lastElapsedSeconds = now;
        stopped = false;
        return 0.0;
    case TimerCommand::Stop:
        if (!stopped) {
            stopSeconds = lastElapsedSeconds = now;
            stopped = true;
        }
        return 0.0;
    case TimerCommand::GetAbsoluteTime:
        return now;
    case TimerCommand::GetElapsedTime: {
        double elapsed = now - lastElapsedSeconds;
        lastElapsedSeconds = now;
        return elapsed;
    }
    }
    return 0.0;
}

}  // namespace

double FrameTimer(TimerCommand command)
{
    if (!checkedCounter) {
        LARGE_INTEGER frequency{};
        hasCounter = QueryPerformanceFrequency(&frequency) != 0 && frequency.QuadPart > 0;
        ticksPerSecond = frequency.QuadPart;
        checkedCounter = true;
    }
    return hasCounter ? CounterTimer(command) : ClockTimer(command);
}
