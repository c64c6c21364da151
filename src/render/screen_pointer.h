// The real pointer behind the step's pointer seam, read as relative motion:
// the step's cursor is a point of our own that MoveCursor places and the
// user's motion moves, so nothing ever moves the pointer itself (which a
// rootless Xwayland does not allow). Placing it at the centre and reading the
// motion since gives the same readings as moving the pointer there and reading
// where it went. In full screen all motion counts (relative mode, the pointer
// held in the window); in a window, the motion over it, so that the pointer
// can still leave it and reach its frame.
#pragma once

#include "framework/app_shell.h"
#include "sim/pointer_input.h"

class ScreenPointer final : public PointerInput {
public:
    explicit ScreenPointer(const AppShell& shell) : app(shell) {}

    void ReadCursor(int* x, int* y) override;
    void MoveCursor(int x, int y) override;
    void BackBufferSize(int* width, int* height) override;

    // Ends relative mode, so that the pointer can be put back.
    void Release();

private:
    // Relative mode follows full screen from the first use on; it is tried
    // again while another client holds the pointer.
    void FollowFullScreen();

    const AppShell& app;
    bool relative = false;
    int cursorX = 0;
    int cursorY = 0;
};
