/*
 * Reads the root window's pixels with XGetImage and judges what they show. ScreenPixels returns
 * one rectangle, ShareMoving and ShareBlack turn it into fractions, and Moves repeats ShareMoving
 * until the limit; PointerHidden reads the cursor image through XFixes instead.
 */
#include "screen_probe.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <thread>

std::vector<unsigned long> ScreenPixels(Display* display, ScreenRect area)
{
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.x, area.y, unsigned(area.width),
                              unsigned(area.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
}

double ShareMoving(Display* display, ScreenRect area)
{
    std::vector<unsigned long> before = ScreenPixels(display, area);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::vector<unsigned long> after = ScreenPixels(display, area);
    // A failed read on either side reports no motion.
    if (before.empty() || before.size() != after.size())
        return 0.0;
    int changed = 0;
    for (size_t i = 0; i < before.size(); ++i)
        changed += before[i] != after[i];
    // For example, 20 changed pixels out of 1000 give 0.02, above Moves' 0.01 threshold.
    return double(changed) / double(before.size());
}

bool Moves(Display* display, ScreenRect area, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    // The do-while takes at least one half-second sample, even with a zero limit.
    do {
        if (ShareMoving(display, area) > 0.01)
            return true;
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

double ShareBlack(Display* display, ScreenRect area)
{
    std::vector<unsigned long> pixels = ScreenPixels(display, area);
    if (pixels.empty())
        return 0.0;
    int black = 0;
    for (unsigned long pixel : pixels)
        black += pixel == 0;
    return double(black) / double(pixels.size());
}

bool PointerHidden(Display* display)
{
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == nullptr)
        return false;
    bool hidden = true;
    for (int i = 0; i < image->width * image->height; ++i)
        hidden = hidden && (image->pixels[i] >> 24) == 0;
    XFree(image);
    return hidden;
}
