// The frame benchmark's hold on run mode, asked for by QUIB_BENCH_FRAMES=N in
// the environment of the benchmark build's program (bench/bench_frame.cpp
// sets it): presents are not paced, the frame-rate guard stays quiet, the
// scene starts from a fixed seed so that every run draws the same frames, and
// after N frames the program prints one line of figures on stdout and closes.
// QUIB_BENCH_HOLD=1 keeps the last frame on screen instead (paused) until a
// key ends the program.
#pragma once

// Only the benchmark's build (QUIB_BENCH=ON, `make bench`) counts frames; the
// program built to be installed has no such hold and reads no such variable.
#if defined(QUIB_BENCH_BUILD)

// True when the environment asks for a benchmark run.
bool FrameBenchmarkRequested();

// Called after each present of a benchmark run. Prints the figures after the
// last frame and returns true when the run has drawn all its frames.
bool CountBenchmarkFrame();

// True when the run should stay on its last frame rather than close.
bool FrameBenchmarkHolds();

#else

inline bool FrameBenchmarkRequested()
{
    return false;
}
inline bool CountBenchmarkFrame()
{
    return false;
}
inline bool FrameBenchmarkHolds()
{
    return false;
}

#endif
