// The one process-wide stopwatch: stopped while the application is paused,
// it gives the main loop the time since the previous frame and the frame
// statistics an absolute clock.
#pragma once

enum class TimerCommand { Start, Stop, GetAbsoluteTime, GetElapsedTime };

// Seconds; Start and Stop return 0.0.
double FrameTimer(TimerCommand command);
