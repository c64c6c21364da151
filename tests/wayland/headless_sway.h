// A headless sway of the tests' own: two cores of software rendering, no
// input devices (quib-virtual-input makes them), a private runtime folder.
// sway refuses to run as root, so it runs as nobody; the test, as root or as
// that folder's owner, still reaches its sockets.
#pragma once

#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

class HeadlessSway {
public:
    HeadlessSway();
    ~HeadlessSway();
    HeadlessSway(const HeadlessSway&) = delete;
    HeadlessSway& operator=(const HeadlessSway&) = delete;

    // False when it did not start (the reason went to the test's log).
    bool Started() const { return !socket.empty(); }
    // WAYLAND_DISPLAY, XDG_RUNTIME_DIR and SWAYSOCK for a client of this sway.
    std::vector<std::string> Environment() const;
    // Its Xwayland's DISPLAY (":N").
    const std::string& XDisplay() const { return xDisplay; }
    // swaymsg with these arguments; true when it succeeded.
    bool Message(const std::string& arguments) const;
    // The outputs' names, as sway lists them.
    std::vector<std::string> Outputs() const;

private:
    std::string folder;
    std::string runtime;
    std::string socket;
    std::string swaySocket;
    std::string xDisplay;
    int pid = -1;
};

// A picture of one output, as grim takes it.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // top row first

    // Of a grid of points, the share where the two pictures differ.
    double ShareDifferentFrom(const Screenshot& other) const;
    // Of a grid of points, the share of this colour (within a small tolerance).
    double ShareOfColour(unsigned red, unsigned green, unsigned blue) const;
};

// Empty (width 0) when grim fails.
Screenshot TakeScreenshot(const HeadlessSway& sway, const std::string& output);

// Polls until the condition holds or the limit passes.
template <typename Condition>
bool Eventually(Condition condition, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        usleep(50 * 1000);
    }
    return true;
}
