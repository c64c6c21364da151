// A top-level SDL window's drawable.
#include "platform/d3d9/gl_surface.h"

#include "platform/d3d9/egl_gl_surface.h"
#include "platform/win32/native_window.h"
#include "platform/win32/sdl_x_error_trap.h"

#include <SDL2/SDL.h>

namespace {

// Holds the SDL window without owning it: nothing here destroys the window, so it must outlive the
// surface.
class SdlGlSurface final : public GlSurface {
public:
    explicit SdlGlSurface(SDL_Window* sdlWindow) : window(sdlWindow) {}

    void* CreateContext() override
    {
        // The window's pixel format is chosen where the window is made; only
        // the context's version and profile are ours to ask for.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        // When the trap reports a failure for this window, a context SDL still handed back is
        // deleted, so callers see null either way.
        SdlXErrorTrap trap;
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (trap.Failed(window) && context) {
            SDL_GL_DeleteContext(context);
            return nullptr;
        }
        return context;
    }

    void DeleteContext(void* context) override
    {
        // Releases the current binding first, so the context is not current while it is deleted.
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    }

    void MakeCurrent(void* context) override
    {
        // Skips the SDL call when this context and window are already current, so repeated calls
        // cost nothing.
        if (SDL_GL_GetCurrentContext() != context || SDL_GL_GetCurrentWindow() != window)
            SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context));
    }

    bool SetSwapInterval(int interval) override
    {
        // Reads the interval back, because a driver may accept the call yet keep another value:
        // asking for 1 while it stays at 0 gives false.
        return SDL_GL_SetSwapInterval(interval) == 0 && SDL_GL_GetSwapInterval() == interval;
    }

    void DrawableSize(int* width, int* height) override { SDL_GL_GetDrawableSize(window, width, height); }

    void Swap() override { SDL_GL_SwapWindow(window); }

private:
    SDL_Window* window;
};

}  // namespace

std::unique_ptr<GlSurface> GlSurfaceOf(HWND window)
{
    // Falls back to the EGL layer surface lookup for a handle with no SDL window.
    if (SDL_Window* sdlWindow = SdlWindowOf(window))
        return std::make_unique<SdlGlSurface>(sdlWindow);
    return EglLayerSurfaceOf(window);
}
