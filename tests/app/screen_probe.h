// What a person sees on an X display: pixels of screen rectangles, whether
// they move, and whether the pointer shows.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <vector>

struct ScreenRect {
    int x, y, width, height;
};

// The screen's pixels in the rectangle, as 0xRRGGBB; empty when unreadable.
std::vector<unsigned long> ScreenPixels(Display* display, ScreenRect area);
// The share of the rectangle's pixels that change over half a second.
double ShareMoving(Display* display, ScreenRect area);
// True once more than 1 % of the rectangle changes over half a second, tried
// until the limit (a loaded machine may draw a frame a second).
bool Moves(Display* display, ScreenRect area, std::chrono::milliseconds limit);
// The share of the rectangle's pixels that are pure black.
double ShareBlack(Display* display, ScreenRect area);
// True when the pointer shows no pixel at all.
bool PointerHidden(Display* display);
