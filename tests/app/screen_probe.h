// What a person sees on an X display: pixels of screen rectangles, whether
// they move, and whether the pointer shows.
#pragma once

#include <X11/Xlib.h>

#include <vector>

struct ScreenRect {
    int x, y, width, height;
};

// The screen's pixels in the rectangle, as 0xRRGGBB; empty when unreadable.
std::vector<unsigned long> ScreenPixels(Display* display, ScreenRect area);
// The share of the rectangle's pixels that change over half a second.
double ShareMoving(Display* display, ScreenRect area);
// The share of the rectangle's pixels that are pure black.
double ShareBlack(Display* display, ScreenRect area);
// True when the pointer shows no pixel at all.
bool PointerHidden(Display* display);
