/*
 * Returns true as soon as OwnXDisplay gives a display. Otherwise it writes to stderr whether
 * DISPLAY is unset or empty or names a display that did not open, then how to run Quib instead,
 * and returns false.
 */
#include "shell/display_check.h"

#include "platform/win32/x11_display.h"

#include <cstdio>
#include <cstdlib>

bool XDisplayOpens()
{
    if (OwnXDisplay() != nullptr)
        return true;
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        std::fprintf(stderr, "Quib: cannot open the X display: DISPLAY is not set.\n");
    else
        std::fprintf(stderr,
                     "Quib: cannot open the X display \"%s\" named by DISPLAY: no X server answers there, or it "
                     "refused the connection (XAUTHORITY, or too many clients).\n",
                     name);
    std::fprintf(stderr,
                 "Quib draws through X11: run it in an X session or under XWayland, or on a Wayland desktop "
                 "as quib --layer-shell.\n");
    return false;
}
