// Loaded into the peer (LD_PRELOAD) so that its frames are counted as quib
// counts its own: after every buffer swap (the peer draws through EGL), with
// the same warm-up, the same figures line on stdout and the same end after
// QUIB_BENCH_FRAMES frames.
#include "framework/frame_benchmark.h"

#include <EGL/egl.h>
#include <dlfcn.h>
#include <unistd.h>

extern "C" EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface)
{
    using Swap = EGLBoolean (*)(EGLDisplay, EGLSurface);
    static const auto swap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "eglSwapBuffers"));
    const EGLBoolean swapped = swap(display, surface);
    // The figures are out; the peer's own close is not part of the measure.
    if (CountBenchmarkFrame())
        _exit(0);
    return swapped;
}
