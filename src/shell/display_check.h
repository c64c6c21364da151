// Quib draws through X11. Without an X display it can neither draw nor show a
// box, so the modes that draw say why on stderr instead, and end with status 1.
#pragma once

// The exit status of a mode that found no X display.
constexpr int noXDisplayStatus = 1;

// True when the X display opens; otherwise writes the cause (DISPLAY unset, or
// the display it names cannot be opened) and the remedy on stderr.
bool XDisplayOpens();
