/*
 * Gives a window that is a Wayland layer surface a GL drawable through EGL. EglLayerSurfaceOf
 * looks up the layer surface, opens the EGL display for its Wayland display, picks a config and
 * wraps a wl_egl_window in an EGL window surface. EglGlSurface makes a 3.3 core-profile context
 * current on that surface. Before each swap it re-reads the window's size, resizes the
 * wl_egl_window to match and calls PrepareLayerCommit, then calls eglSwapBuffers.
 */
#include "platform/d3d9/egl_gl_surface.h"

#include "platform/win32/native_window.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <wayland-egl.h>

namespace {

class EglGlSurface final : public GlSurface {
public:
    EglGlSurface(HWND layerWindow, EGLDisplay eglDisplay, EGLConfig eglConfig, const LayerSurfaceView& view)
        : window(layerWindow), display(eglDisplay), config(eglConfig), width(view.width), height(view.height)
    {
        // The wl_egl_window starts at the layer surface's size at creation, and Swap keeps it in
        // step afterwards.
        eglWindow = wl_egl_window_create(view.surface, width, height);
        surface = eglCreatePlatformWindowSurface(display, config, eglWindow, nullptr);
    }

    ~EglGlSurface() override
    {
        // The EGL surface can be missing when its creation failed. The wl_egl_window it was made
        // on is destroyed after it.
        if (surface != EGL_NO_SURFACE)
            eglDestroySurface(display, surface);
        wl_egl_window_destroy(eglWindow);
    }

    bool Usable() const { return surface != EGL_NO_SURFACE; }

    void* CreateContext() override
    {
        const EGLint attributes[] = {
            EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
        if (context == EGL_NO_CONTEXT)
            return nullptr;
        // A context that cannot be made current is destroyed and null is returned, so the caller
        // never holds a context that was never bound.
        if (!eglMakeCurrent(display, surface, surface, context)) {
            eglDestroyContext(display, context);
            return nullptr;
        }
        return context;
    }

    void DeleteContext(void* context) override
    {
        // The context is unbound first so that it is not current when it is destroyed.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, static_cast<EGLContext>(context));
    }

    void MakeCurrent(void* context) override
    {
        // eglMakeCurrent is skipped when this context and surface are already bound.
        if (eglGetCurrentContext() != context || eglGetCurrentSurface(EGL_DRAW) != surface)
            eglMakeCurrent(display, surface, surface, static_cast<EGLContext>(context));
    }

    // Swaps never wait: the compositor's word that a picture was shown paces
    // the frames instead, in the message loop, where signals and input are seen.
    bool SetSwapInterval(int interval) override
    {
        // Interval 0 is applied whatever is asked. The result reports whether the request was met,
        // so any nonzero interval returns false.
        eglSwapInterval(display, 0);
        return interval == 0;
    }

    void DrawableSize(int* drawableWidth, int* drawableHeight) override
    {
        LayerSurfaceView view;
        // When the lookup fails, the last known size is kept.
        if (LayerSurfaceOf(window, &view)) {
            width = view.width;
            height = view.height;
        }
        *drawableWidth = width;
        *drawableHeight = height;
    }

    void Swap() override
    {
        int drawableWidth = 0;
        int drawableHeight = 0;
        DrawableSize(&drawableWidth, &drawableHeight);
        // The window is resized before the swap so the new buffer matches the current size, and
        // PrepareLayerCommit runs before eglSwapBuffers commits the surface.
        wl_egl_window_resize(eglWindow, drawableWidth, drawableHeight, 0, 0);
        PrepareLayerCommit(window);
        eglSwapBuffers(display, surface);
    }

private:
    HWND window;
    EGLDisplay display;
    EGLConfig config;
    wl_egl_window* eglWindow = nullptr;
    EGLSurface surface = EGL_NO_SURFACE;
    int width;
    int height;
};

// An opaque format of exactly 8 bits a channel with a depth buffer: alpha
// would let the compositor show the desktop through the picture, and the
// deeper formats EGL lists first (10 bits a channel) cost a software
// compositor several times as much to show.
bool ChooseConfig(EGLDisplay display, EGLConfig* chosen)
{
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 EGL_WINDOW_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_DEPTH_SIZE,
                                 16,
                                 EGL_NONE};
    // Only the first 64 matching configs are examined.
    EGLConfig configs[64];
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, configs, 64, &count) || count < 1)
        return false;
    auto size = [&](EGLConfig config, EGLint attribute) {
        EGLint value = 0;
        eglGetConfigAttrib(display, config, attribute, &value);
        return value;
    };
    auto eightBits = [&](EGLConfig config) {
        return size(config, EGL_RED_SIZE) == 8 && size(config, EGL_GREEN_SIZE) == 8 && size(config, EGL_BLUE_SIZE) == 8;
    };
    // The best of what is offered, in this order: 8 bits without alpha, 8 bits, anything.
    *chosen = configs[0];
    // configs[0] stands when no config ranks above 0.
    int chosenRank = 0;
    for (EGLint i = 0; i < count; ++i) {
        // Rank 2 means 8-bit RGB without alpha and rank 1 means 8-bit RGB with alpha. The strict
        // comparison keeps the earliest config EGL listed among configs of equal rank.
        const int rank = eightBits(configs[i]) ? (size(configs[i], EGL_ALPHA_SIZE) == 0 ? 2 : 1) : 0;
        if (rank > chosenRank) {
            *chosen = configs[i];
            chosenRank = rank;
        }
    }
    return true;
}

}  // namespace

std::unique_ptr<GlSurface> EglLayerSurfaceOf(HWND window)
{
    LayerSurfaceView view;
    if (!LayerSurfaceOf(window, &view))
        return nullptr;
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, view.display, nullptr);
    EGLConfig config = nullptr;
    // Failing at any step gives null: no display, failed initialisation, desktop OpenGL not bound,
    // or no config.
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_API) ||
        !ChooseConfig(display, &config))
        return nullptr;
    auto surface = std::make_unique<EglGlSurface>(window, display, config, view);
    // A surface EGL refused is destroyed here, so callers only receive a surface that has a
    // drawable.
    if (!surface->Usable())
        return nullptr;
    return surface;
}
