// Memory contexts, selection, the objects' life and the context's text state.
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "platform/gdi/font_face.h"
#include "platform/gdi/gdi_objects.h"

namespace {

// Larger DIB sections are refused rather than risking an overflowing size.
constexpr LONG kMaxDibSide = 16384;

// Stores value and hands back what the slot held before, which the Set calls below return as the
// previous setting.
template <typename T>
T Swap(T& slot, T value)
{
    T old = slot;
    slot = value;
    return old;
}

}  // namespace

// A null reference is allowed; a non-null one must be a live context. The new context starts with
// the stock bitmap and stock font selected, counted like any other selection.
HDC CreateCompatibleDC(HDC reference)
{
    if (reference != nullptr && LiveDeviceContext(reference) == nullptr)
        return nullptr;
    HDC__* dc = NewDeviceContext();
    dc->bitmap = StockBitmap();
    dc->font = StockFont();
    ++dc->bitmap->selectionCount;
    // A null stock font leaves the context without a font, and nothing is counted.
    if (dc->font != nullptr)
        ++dc->font->selectionCount;
    return dc;
}

BOOL DeleteDC(HDC dc)
{
    HDC__* live = LiveDeviceContext(dc);
    if (live == nullptr)
        return FALSE;
    FreeDeviceContext(live);
    return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    HDC__* live = LiveDeviceContext(dc);
    if (live == nullptr)
        return nullptr;
    // Window contexts never take a bitmap. A stock bitmap may be shared, and reselecting the
    // bitmap already in this context is allowed: its count goes up and then down, ending
    // unchanged.
    if (GdiBitmap* bitmap = LiveBitmap(object)) {
        // A bitmap lives in one memory context at a time.
        if (live->isWindow || (bitmap->selectionCount > 0 && !bitmap->stock && live->bitmap != bitmap))
            return nullptr;
        ++bitmap->selectionCount;
        GdiBitmap* old = Swap(live->bitmap, bitmap);
        // Counts move from the old bitmap to the new one, so selectionCount tracks how many
        // selections hold each bitmap.
        --old->selectionCount;
        return old;
    }
    // Fonts carry no exclusivity: one font may be selected into any number of contexts, window
    // contexts included.
    if (GdiFont* font = LiveFont(object)) {
        ++font->selectionCount;
        GdiFont* old = Swap(live->font, font);
        if (old != nullptr)
            --old->selectionCount;
        return old;
    }
    return nullptr;
}

BOOL DeleteObject(HGDIOBJ object)
{
    HGDIOBJ__* live = LiveObject(object);
    if (live == nullptr)
        return FALSE;
    // Stock objects report success but are not released.
    if (live->stock)
        return TRUE;
    // Still selected somewhere: the context would be left pointing at nothing.
    if (live->selectionCount > 0)
        return FALSE;
    ReleaseObject(live);
    return TRUE;
}

// Describes bitmaps only; any other object gives 0.
int GetObjectA(HGDIOBJ object, int size, LPVOID out)
{
    const GdiBitmap* bitmap = LiveBitmap(object);
    if (bitmap == nullptr)
        return 0;
    // With no buffer, the answer is the size a caller must supply.
    if (out == nullptr)
        return sizeof(BITMAP);
    if (size < static_cast<int>(sizeof(BITMAP)))
        return 0;
    BITMAP info{};
    info.bmType = 0;
    info.bmWidth = bitmap->width;
    info.bmHeight = bitmap->height;
    info.bmWidthBytes = bitmap->stride;
    info.bmPlanes = 1;
    info.bmBitsPixel = static_cast<WORD>(bitmap->bitsPerPixel);
    // Only a DIB section's pixels are the caller's to touch.
    info.bmBits = bitmap->isDibSection ? const_cast<uint8_t*>(bitmap->pixels.data()) : nullptr;
    std::memcpy(out, &info, sizeof(info));
    return sizeof(BITMAP);
}

// Only plain 32-bit DIBs with DIB_RGB_COLORS and no file mapping are made, and dc may be null.
// *bits is cleared first, so every refusal leaves it null.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset)
{
    if (bits != nullptr)
        *bits = nullptr;
    if (dc != nullptr && LiveDeviceContext(dc) == nullptr)
        return nullptr;
    if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr || offset != 0)
        return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 || header.biBitCount != 32 ||
        header.biCompression != BI_RGB)
        return nullptr;
    const LONG width = header.biWidth;
    // abs of the most negative LONG would overflow, so that value becomes 0 and is refused below.
    // Any other negative height means the rows run top-down.
    const LONG height = header.biHeight == std::numeric_limits<LONG>::min() ? 0 : std::abs(header.biHeight);
    if (width <= 0 || height <= 0 || width > kMaxDibSide || height > kMaxDibSide)
        return nullptr;

    auto bitmap = std::make_unique<GdiBitmap>();
    bitmap->width = width;
    bitmap->height = height;
    bitmap->bitsPerPixel = 32;
    // At the 16384 limit a row is 65536 bytes and the buffer is 1 GiB, well within both LONG and
    // size_t.
    bitmap->stride = width * 4;
    bitmap->topDown = header.biHeight < 0;
    bitmap->isDibSection = true;
    // GDI reports running out of memory with a null bitmap.
    try {
        bitmap->pixels.assign(static_cast<size_t>(bitmap->stride) * height, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (bits != nullptr)
        *bits = bitmap->pixels.data();
    return AdoptObject(std::move(bitmap));
}

int GetDeviceCaps(HDC dc, int index)
{
    if (LiveDeviceContext(dc) == nullptr)
        return 0;
    // Reports a fixed 96 DPI and 32 bits per pixel for every live context; any other index gives
    // 0.
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case BITSPIXEL:
        return 32;
    default:
        return 0;
    }
}

// Multiplies in 64 bits so that number * numerator cannot overflow, then divides rounding half
// away from zero: MulDiv(7, 1, 2) is 4, MulDiv(-7, 1, 2) is -4 and MulDiv(5, 1, 3) is 2. A zero
// denominator or a result outside int gives -1.
int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const long long product = static_cast<long long>(number) * numerator;
    // Rounded half away from zero.
    long long half = std::llabs(static_cast<long long>(denominator)) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    long long quotient = (std::llabs(product) + half) / std::llabs(static_cast<long long>(denominator));
    if (negative)
        quotient = -quotient;
    if (quotient > std::numeric_limits<int>::max() || quotient < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(quotient);
}

COLORREF SetTextColor(HDC dc, COLORREF colour)
{
    HDC__* live = LiveDeviceContext(dc);
    // The top byte is dropped before storing, and the previous colour is returned; a dead context
    // gives CLR_INVALID.
    return live != nullptr ? Swap(live->textColour, colour & 0x00FFFFFF) : CLR_INVALID;
}

COLORREF SetBkColor(HDC dc, COLORREF colour)
{
    HDC__* live = LiveDeviceContext(dc);
    return live != nullptr ? Swap(live->backgroundColour, colour & 0x00FFFFFF) : CLR_INVALID;
}

UINT SetTextAlign(HDC dc, UINT align)
{
    HDC__* live = LiveDeviceContext(dc);
    // Only left-top alignment is supported; any other value returns GDI_ERROR and changes nothing.
    if (live == nullptr || align != (TA_LEFT | TA_TOP))
        return GDI_ERROR;
    return Swap(live->textAlign, align);
}

int SetMapMode(HDC dc, int mode)
{
    HDC__* live = LiveDeviceContext(dc);
    // Only MM_TEXT is accepted; the old mode is returned, or 0 on refusal.
    if (live == nullptr || mode != MM_TEXT)
        return 0;
    return Swap(live->mapMode, mode);
}
