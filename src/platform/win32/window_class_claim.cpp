/*
 * Takes the single-instance claim for a window class as ownership of an X selection named for the
 * class, held by a hidden one-pixel input-only window that is kept for as long as the claim is
 * held.
 */
#include "platform/win32/window_class_claim.h"

#include <X11/Xlib.h>

#include <set>
#include <string>

#include "platform/win32/win_window.h"
#include "platform/win32/x11_display.h"

namespace {

std::set<std::string> heldClaims;

}  // namespace

bool ClaimWindowClass(LPCSTR className)
{
    Display* display = OwnXDisplay();
    if (display == nullptr || heldClaims.contains(className))
        return true;
    std::string selectionName = std::string("_QUIB_CLASS_CLAIM ") + className;
    Atom selection = XInternAtom(display, selectionName.c_str(), False);
    Window owner =
        XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, nullptr);
    // Nobody else's request runs between the check and the taking.
    XGrabServer(display);
    // The claim is free only when nobody owns the selection and no top-level window of the class
    // exists yet.
    bool free = XGetSelectionOwner(display, selection) == None && FindWindowA(className, nullptr) == nullptr;
    if (free)
        XSetSelectionOwner(display, selection, owner, CurrentTime);
    XUngrabServer(display);
    if (free)
        heldClaims.insert(className);
    else
        XDestroyWindow(display, owner);
    XSync(display, False);
    return free;
}
