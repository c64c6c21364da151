// Copies between contexts: memory to memory, and memory to a window through
// Xlib. Stretching picks the nearest source pixel to each target pixel's centre.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <optional>

#include "platform/gdi/gdi_objects.h"
#include "platform/win32/x11_display.h"

namespace {

struct Area {
    int x, y, width, height;
};

// The source coordinate for target column or row i of n, over a source span of m.
int SourceIndex(int start, int i, int n, int m)
{
    // Maps the centre of target cell i, at (2i+1)/2n of the span, to a source cell, rounding down.
    // Stretching 2 source pixels over 4 gives 0, 0, 1, 1, and shrinking 4 over 2 gives 1, 3. With
    // equal spans the result is exactly start + i.
    return start + static_cast<int>((static_cast<long long>(2 * i + 1) * m) / (2LL * n));
}

// Calls paint(targetX, targetY, colour) for every target pixel inside bounds.
void ForEachTargetPixel(const Area& target, const Area& bounds, const GdiBitmap& source, const Area& from,
                        const std::function<void(int, int, COLORREF)>& paint)
{
    // The loops run only over the overlap of the target with bounds, but source indices stay
    // relative to the whole target, so clipping never shifts the image.
    const int left = std::max(target.x, bounds.x), right = std::min(target.x + target.width, bounds.x + bounds.width);
    const int top = std::max(target.y, bounds.y), bottom = std::min(target.y + target.height, bounds.y + bounds.height);
    for (int y = top; y < bottom; ++y) {
        const int sy = SourceIndex(from.y, y - target.y, target.height, from.height);
        // Source rows or columns outside the bitmap produce no paint call for those target pixels.
        if (sy < 0 || sy >= source.height)
            continue;
        for (int x = left; x < right; ++x) {
            const int sx = SourceIndex(from.x, x - target.x, target.width, from.width);
            if (sx < 0 || sx >= source.width)
                continue;
            paint(x, y, source.PixelAt(sx, sy));
        }
    }
}

// Counts trailing zero bits: 0xFF00 gives 8, and a zero mask gives 0.
int MaskShift(unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

unsigned long ChannelBits(int value, unsigned long mask)
{
    const int shift = MaskShift(mask);
    const unsigned long max = mask >> shift;
    // Scales an 8-bit value to the channel's width with rounding, then moves it into place. For
    // mask 0x1F, 255 becomes 31 and 128 becomes 16; for 0xFF0000, 200 stays 200, shifted left by
    // 16.
    return ((static_cast<unsigned long>(value) * max + 127) / 255) << shift;
}

// Draws on an X window by building a client-side image of only the visible part of the target and
// sending it in one XPutImage. Returns FALSE when the window cannot be queried or drawn on, and
// TRUE when nothing is visible.
BOOL PaintWindow(const WindowTarget& window, const Area& target, const GdiBitmap& source, const Area& from)
{
    Display* display = window.display;
    XErrorTrap trap(display);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window.xWindow, &attributes) == 0 || trap.Failed())
        return FALSE;
    Visual* visual = attributes.visual;
    // Only true-colour visuals of 24 bits or more are drawn to.
    if (visual->c_class != TrueColor || attributes.depth < 24)
        return FALSE;

    const Area bounds{0, 0, attributes.width, attributes.height};
    // left..right and top..bottom are the visible part of the target and also the image's extent;
    // image pixel (0, 0) is window pixel (left, top).
    const int left = std::max(target.x, 0), right = std::min(target.x + target.width, attributes.width);
    const int top = std::max(target.y, 0), bottom = std::min(target.y + target.height, attributes.height);
    if (left >= right || top >= bottom)
        return TRUE;

    const int width = right - left, height = bottom - top;
    // calloc zeroes the buffer, so visible pixels that no source pixel covers are sent as zero.
    auto* data = static_cast<char*>(std::calloc(static_cast<size_t>(width) * height, 4));
    if (data == nullptr)
        return FALSE;
    XImage* image = XCreateImage(display, visual, attributes.depth, ZPixmap, 0, data, width, height, 32, 0);
    // Once XCreateImage succeeds, the image owns data and XDestroyImage frees both; only this
    // failure path frees the buffer directly.
    if (image == nullptr) {
        std::free(data);
        return FALSE;
    }
    // On a 32-bit visual the bits beside the colour are alpha: opaque.
    const unsigned long colourMask = visual->red_mask | visual->green_mask | visual->blue_mask;
    // With masks 0xFF0000, 0xFF00 and 0xFF, the alpha bits are 0xFF000000; on a 24-bit visual none
    // are set.
    const unsigned long alpha = attributes.depth == 32 ? 0xFFFFFFFFul & ~colourMask : 0;
    ForEachTargetPixel(target, bounds, source, from, [&](int x, int y, COLORREF colour) {
        // COLORREF keeps red in the low byte, then green, then blue.
        const unsigned long pixel = ChannelBits(colour & 0xFF, visual->red_mask) |
                                    ChannelBits((colour >> 8) & 0xFF, visual->green_mask) |
                                    ChannelBits((colour >> 16) & 0xFF, visual->blue_mask) | alpha;
        XPutPixel(image, x - left, y - top, pixel);
    });
    GC gc = XCreateGC(display, window.xWindow, 0, nullptr);
    XPutImage(display, window.xWindow, gc, image, 0, 0, left, top, width, height);
    XFreeGC(display, gc);
    XDestroyImage(image);
    // An X error reported while the image was sent turns the result into FALSE.
    return trap.Failed() ? FALSE : TRUE;
}

}  // namespace

// Copies only with SRCCOPY, and only from a memory context, either to a window or to a memory
// context whose bitmap has 32 bits per pixel.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                int sourceHeight, DWORD rop)
{
    HDC__* to = LiveDeviceContext(dest);
    HDC__* from = LiveDeviceContext(source);
    if (to == nullptr || from == nullptr || from->isWindow || rop != SRCCOPY)
        return FALSE;
    // Mirroring by negative sizes is not supported.
    if (width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0)
        return FALSE;
    // A zero size succeeds without drawing anything.
    if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0)
        return TRUE;
    // Areas reaching past the int range cannot be addressed.
    const auto fits = [](int start, int size) { return static_cast<long long>(start) + size <= INT_MAX; };
    if (!fits(x, width) || !fits(y, height) || !fits(sourceX, sourceWidth) || !fits(sourceY, sourceHeight))
        return FALSE;

    const Area target{x, y, width, height};
    const Area area{sourceX, sourceY, sourceWidth, sourceHeight};
    const GdiBitmap& pixels = *from->bitmap;
    if (to->isWindow)
        return PaintWindow(to->target, target, pixels, area);

    GdiBitmap& into = *to->bitmap;
    if (into.bitsPerPixel != 32)
        return FALSE;
    // A copy within one bitmap reads from a snapshot, so overlapping areas come out right.
    std::optional<GdiBitmap> snapshot;
    if (&into == &pixels)
        snapshot = pixels;
    ForEachTargetPixel(target, {0, 0, into.width, into.height}, snapshot ? *snapshot : pixels, area,
                       [&](int px, int py, COLORREF c) { into.SetPixel32(px, py, c); });
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop)
{
    // Equal spans make SourceIndex a plain offset, so this is a one-to-one copy.
    return StretchBlt(dest, x, y, width, height, source, sourceX, sourceY, width, height, rop);
}
