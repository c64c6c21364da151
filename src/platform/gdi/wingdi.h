// GDI: device contexts, DIB sections, fonts and text, bitmaps and blits.
// Text is rasterised with FreeType (faces resolved through fontconfig, so
// "Arial" becomes a metric-compatible face such as Liberation Sans); window
// contexts paint into the window's X window with Xlib.
//
// Implements:
// - Memory contexts (CreateCompatibleDC, DeleteDC) and window contexts
//   (GetDC/ReleaseDC, BeginPaint/EndPaint over the window's X window;
//   BeginPaint validates the window, EndPaint and ReleaseDC wait until the X
//   server has the pixels).
// - CreateDIBSection: 32 bits per pixel, BI_RGB, top-down or bottom-up; the
//   pixel pointer is plain memory the caller reads and writes.
// - CreateFontA with height (negative: character height, positive: cell
//   height), weight, italic, quality (antialiased unless NONANTIALIASED_QUALITY)
//   and face (at most 31 bytes; an unknown face falls back to a similar one);
//   width, escapement, orientation, underline, strike-out, charset, precisions
//   and pitch are accepted and ignored.
// - SelectObject, DeleteObject (refused while the object is selected),
//   GetObjectA (bitmaps), GetDeviceCaps (LOGPIXELSX/LOGPIXELSY 96, BITSPIXEL
//   32), MulDiv, SetTextColor, SetBkColor, SetTextAlign (TA_LEFT|TA_TOP),
//   SetMapMode (MM_TEXT), GetTextExtentPoint32A, ExtTextOutA and TextOutA into
//   memory contexts (bytes read as ISO 8859-1, always opaque: the background
//   colour fills each character cell), LoadBitmapA by name or MAKEINTRESOURCE
//   from the program's resources (win_resources.h), BitBlt and StretchBlt with
//   SRCCOPY from a memory context into a memory or window context.
// Deliberately not implemented (the call fails or answers 0): other raster
// operations, mirroring by negative sizes, window contexts as blit sources,
// text on window contexts, other map modes and alignments, clipping regions,
// brushes, pens and shapes, palettes selected into contexts, other
// GetDeviceCaps indices, printing, background erasing in BeginPaint (fErase is
// always FALSE: the caller paints the whole window).
#pragma once

#include "platform/win32/win_types.h"

// What BeginPaint fills in.
struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;

// GetDeviceCaps indices.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// Font creation.
constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr DWORD ANSI_CHARSET = 0;
constexpr DWORD DEFAULT_CHARSET = 1;
constexpr DWORD SHIFTJIS_CHARSET = 128;
constexpr DWORD OUT_DEFAULT_PRECIS = 0;
constexpr DWORD CLIP_DEFAULT_PRECIS = 0;
constexpr DWORD DEFAULT_QUALITY = 0;
constexpr DWORD DRAFT_QUALITY = 1;
constexpr DWORD PROOF_QUALITY = 2;
constexpr DWORD NONANTIALIASED_QUALITY = 3;
constexpr DWORD ANTIALIASED_QUALITY = 4;
constexpr DWORD DEFAULT_PITCH = 0;
constexpr DWORD FIXED_PITCH = 1;
constexpr DWORD VARIABLE_PITCH = 2;
constexpr DWORD FF_DONTCARE = 0;

// Text.
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT GDI_ERROR = 0xFFFFFFFFu;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

constexpr int MM_TEXT = 1;

// Raster operations.
constexpr DWORD SRCCOPY = 0x00CC0020;

// Object kinds reported by GetObjectA for a bitmap.
constexpr LONG OBJ_BITMAP = 7;

HDC CreateCompatibleDC(HDC reference);
BOOL DeleteDC(HDC dc);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);
int GetObjectA(HGDIOBJ object, int size, LPVOID out);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
int GetDeviceCaps(HDC dc, int index);
int MulDiv(int number, int numerator, int denominator);

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR faceName);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF SetBkColor(HDC dc, COLORREF colour);
UINT SetTextAlign(HDC dc, UINT align);
int SetMapMode(HDC dc, int mode);
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size);
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT* dx);
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                int sourceHeight, DWORD rop);

// The names without the character-set suffix, as the system's code writes them.
inline HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                        DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                        DWORD quality, DWORD pitchAndFamily, LPCSTR faceName)
{
    return CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                       outPrecision, clipPrecision, quality, pitchAndFamily, faceName);
}
inline BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int length, SIZE* size)
{
    return GetTextExtentPoint32A(dc, text, length, size);
}
inline BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT* dx)
{
    return ExtTextOutA(dc, x, y, options, rect, text, length, dx);
}
inline BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int length)
{
    return TextOutA(dc, x, y, text, length);
}
inline HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name)
{
    return LoadBitmapA(instance, name);
}
inline int GetObject(HGDIOBJ object, int size, LPVOID out)
{
    return GetObjectA(object, size, out);
}
