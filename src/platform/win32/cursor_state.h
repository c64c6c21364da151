// The pointer's visibility and confinement, reapplied when windows change.
#pragma once

// Shows or hides the pointer over our windows after ShowCursor/SetCursor or a new window.
void ApplyCursorVisibility();
// SDL may drop the pointer grab when focus moves; takes it again while clipped.
void ReassertCursorClip();
