// Process-wide set-up of the render tests that draw on the X display.
#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// Keeps the display open until the process ends: closing it unloads the GL
// driver, whose leftovers the leak checker could then no longer place.
class DisplayEnvironment : public testing::Environment {
public:
    void SetUp() override { SDL_InitSubSystem(SDL_INIT_VIDEO); }
};

const testing::Environment* const displayEnvironment = testing::AddGlobalTestEnvironment(new DisplayEnvironment);

}  // namespace
