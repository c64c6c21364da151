// A decoded picture and, when a file cannot be used, why: the texture loader
// reports the reason on one line of stderr.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// Leaves what it sizes unset: every pixel is decoded or computed before it is
// read, and clearing tens of megabytes first would only delay the first frame.
template <typename T>
struct UnclearedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UnclearedAllocator<U>;
    };
    UnclearedAllocator() = default;
    template <typename U>
    UnclearedAllocator(const UnclearedAllocator<U>&) noexcept
    {}
    template <typename U>
    void construct(U* at) noexcept
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Arguments>
    void construct(U* at, Arguments&&... arguments)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Arguments>(arguments)...);
    }
};

using PixelArray = std::vector<uint32_t, UnclearedAllocator<uint32_t>>;

struct Picture {
    unsigned width = 0;
    unsigned height = 0;
    PixelArray pixels;  // 0xFFRRGGBB, rows top to bottom
};

enum class PictureFault { None, Missing, Unreadable, NotAPicture, Corrupt, TooLarge, OutOfMemory };

struct PictureReport {
    PictureFault fault = PictureFault::None;
    char reason[200] = {};  // "corrupt at byte 1234 (Premature end of JPEG file)"
};

// A report of `fault` with a printf-style reason. Never allocates, so that it
// can also report a failed allocation.
[[gnu::format(printf, 2, 3)]] PictureReport Fault(PictureFault fault, const char* format, ...);

// A decoded picture holds at most 40 megapixels (160 MB); a larger one is
// refused as too large (a JPEG counts at its smallest decoded scale, 1/8).
constexpr unsigned long long kPictureMaxPixels = 40ull << 20;

// Sizes the pixel array for width x height; false when memory runs out.
bool AllocatePixels(Picture* picture, unsigned width, unsigned height);

// Averages blocks of n x n pixels, the smallest n that brings both sides
// within maxSide; a picture that already fits is left alone.
void ShrinkToFit(Picture* picture, unsigned maxSide);
