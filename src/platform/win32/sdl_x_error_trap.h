// X errors raised inside SDL's calls, turned into a failure for the caller
// instead of Xlib's default handler ending the process. A GL driver that
// cannot make a context makes the server refuse it (BadValue on
// X_GLXCreateContext) while SDL makes a GL window or context.
// Kept free of Xlib's header, whose macros clash with the device's names.
#pragma once

#include <memory>

struct SDL_Window;
class XErrorTrap;

class SdlXErrorTrap {
public:
    SdlXErrorTrap();
    ~SdlXErrorTrap();
    SdlXErrorTrap(const SdlXErrorTrap&) = delete;
    SdlXErrorTrap& operator=(const SdlXErrorTrap&) = delete;
    // Syncs with the server through the window's connection; true when any
    // request since construction failed.
    bool Failed(SDL_Window* window);

private:
    std::unique_ptr<XErrorTrap> trap;
};
