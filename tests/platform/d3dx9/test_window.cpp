/*
 * Creates SDL OpenGL windows for device tests and hands them out as HWNDs, which are the
 * SDL_Window pointers themselves. A function-local map records each live handle so SdlWindowOf can
 * turn it back into a window, and DestroyTestWindow removes it from the map.
 */
#include "platform/d3dx9/test_window.h"

#include <map>

#include <SDL2/SDL.h>

#include "platform/win32/native_window.h"

// SDL's D-Bus connection keeps a buffer for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace {

std::map<HWND, SDL_Window*>& Windows()
{
    // A function-local static is built on first use, so lookups work whichever caller runs first.
    static std::map<HWND, SDL_Window*> windows;
    return windows;
}

}  // namespace

// Until the window layer is merged, test windows are looked up here.
SDL_Window* SdlWindowOf(HWND window)
{
    const auto found = Windows().find(window);
    // Handles not made by CreateTestWindow, or already destroyed, give nullptr.
    return found != Windows().end() ? found->second : nullptr;
}

HWND CreateTestWindow(int width, int height)
{
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    // These attributes must be set before SDL_CreateWindow, which reads them when it creates the
    // window's GL surface.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("d3dx9 test", 0, 0, width, height, SDL_WINDOW_OPENGL);
    if (window == nullptr) {
        return nullptr;
    }
    HWND handle = reinterpret_cast<HWND>(window);
    Windows()[handle] = window;
    return handle;
}

void DestroyTestWindow(HWND window)
{
    SDL_DestroyWindow(SdlWindowOf(window));
    // The lookup comes before the erase; in the other order SdlWindowOf would find nothing and the
    // window would never be destroyed.
    Windows().erase(window);
}
