/*
 * Registers an ANSI window class with the caller's name, procedure, instance and style, a stock
 * black background brush and no class cursor.
 */
#include "shell/black_window_class.h"

ATOM RegisterBlackWindowClass(LPCSTR name, WNDPROC procedure, HINSTANCE instance, UINT style)
{
    WNDCLASSA windowClass{};
    windowClass.style = style;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = nullptr;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = name;
    return RegisterClassA(&windowClass);
}
