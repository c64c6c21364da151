// The objects behind GDI's handles: bitmaps, fonts and device contexts, and
// the table of live handles that lets every call reject a stale or foreign one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/wingdi.h"

struct GdiFont;

struct HGDIOBJ__ {
    virtual ~HGDIOBJ__() = default;
    int selectionCount = 0;  // contexts that have it selected
    bool stock = false;      // never deleted
};

// Pixels of 8 bits (with a palette) or 32 bits (blue, green, red, unused).
struct GdiBitmap : HGDIOBJ__ {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;
    int stride = 0;
    bool topDown = true;
    bool isDibSection = false;
    std::vector<uint8_t> pixels;
    std::vector<COLORREF> palette;

    uint8_t* Row(int y) { return pixels.data() + static_cast<size_t>(topDown ? y : height - 1 - y) * stride; }
    const uint8_t* Row(int y) const { return const_cast<GdiBitmap*>(this)->Row(y); }
    COLORREF PixelAt(int x, int y) const;
    void SetPixel32(int x, int y, COLORREF colour)
    {
        uint8_t* p = Row(y) + x * 4;
        p[0] = static_cast<uint8_t>(colour >> 16);
        p[1] = static_cast<uint8_t>(colour >> 8);
        p[2] = static_cast<uint8_t>(colour);
        p[3] = 0;
    }
};

// Where a window context paints.
struct WindowTarget {
    HWND window = nullptr;
    struct _XDisplay* display = nullptr;
    unsigned long xWindow = 0;
};

struct HDC__ {
    GdiBitmap* bitmap = nullptr;  // memory contexts only
    GdiFont* font = nullptr;
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF backgroundColour = RGB(255, 255, 255);
    UINT textAlign = TA_LEFT | TA_TOP;
    int mapMode = MM_TEXT;
    bool isWindow = false;
    WindowTarget target;
};

// Handle table. Lookups give null for anything this layer did not make or
// has already deleted.
HDC__* NewDeviceContext();
void FreeDeviceContext(HDC__* dc);
HDC__* LiveDeviceContext(HDC dc);
HGDIOBJ AdoptObject(std::unique_ptr<HGDIOBJ__> object);
HGDIOBJ__* LiveObject(HGDIOBJ handle);
void ReleaseObject(HGDIOBJ__* object);
GdiBitmap* LiveBitmap(HGDIOBJ handle);
GdiFont* LiveFont(HGDIOBJ handle);

// What a fresh memory context has selected: a 1 x 1 black bitmap and the
// system font.
GdiBitmap* StockBitmap();
GdiFont* StockFont();
