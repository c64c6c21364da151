// A memory context with a 32-bit DIB section selected: the surface GDI tests
// draw on and read back.
#pragma once

#include <cstdint>

#include "platform/gdi/wingdi.h"

struct DibCanvas {
    DibCanvas(int canvasWidth, int canvasHeight, bool topDown = true) : width(canvasWidth), height(canvasHeight)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = topDown ? -height : height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc = CreateCompatibleDC(nullptr);
        void* memory = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
        bits = static_cast<uint32_t*>(memory);
        oldBitmap = SelectObject(dc, bitmap);
    }
    ~DibCanvas()
    {
        SelectObject(dc, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;

    void Fill(uint32_t value)
    {
        for (int i = 0; i < width * height; ++i)
            bits[i] = value;
    }
    // The pixel in memory order (0x00RRGGBB as a little-endian word).
    uint32_t At(int x, int y) const { return bits[y * width + x]; }

    int width;
    int height;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    uint32_t* bits = nullptr;
};
