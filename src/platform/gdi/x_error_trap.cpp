#include "platform/gdi/x_error_trap.h"

namespace {

// Errors arrive on the thread that syncs; the window procedure's thread is the only one painting.
thread_local bool errorSeen = false;

int RecordError(Display*, XErrorEvent*) {
    errorSeen = true;
    return 0;
}

}  // namespace

XErrorTrap::XErrorTrap(Display* display) : display(display) {
    XSync(display, False);
    errorSeen = false;
    previous = XSetErrorHandler(RecordError);
}

XErrorTrap::~XErrorTrap() {
    XSync(display, False);
    XSetErrorHandler(previous);
}

bool XErrorTrap::Failed() {
    XSync(display, False);
    return errorSeen;
}
