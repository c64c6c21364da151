// The display, opened the way the window layer opens it (its driver and
// hints), whichever of the two layers needs it first.
#pragma once

// False without a display.
bool OpenDisplay();
