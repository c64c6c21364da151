// The pointer's visibility and confinement, reapplied when windows change.
#pragma once

// Shows or hides the pointer over our windows after ShowCursor/SetCursor or a new window.
void ApplyCursorVisibility();
// SDL may drop the pointer grab when focus moves; takes it again while clipped.
void ReassertCursorClip();
// While clipped, takes the grab that another client held when it was asked for.
void RetryCursorClip();

// While it lives, a dialog of another X client can be used: the cursor clip's
// grab is dropped and the pointer shown. Afterwards the grab is taken again,
// the pointer hidden again where it was, and the keyboard focus goes back to
// the window of ours that had it, because the program may go on.
class InputLentToDialog {
public:
    InputLentToDialog();
    ~InputLentToDialog();
    InputLentToDialog(const InputLentToDialog&) = delete;
    InputLentToDialog& operator=(const InputLentToDialog&) = delete;

private:
    unsigned long focus = 0;  // the X window that had the focus, when ours
};
