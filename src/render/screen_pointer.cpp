/*
 * Keeps its own cursor, which relative motion moves and MoveCursor places. Before every read or
 * move, relative mode is switched on in full screen and off in a window.
 */
#include "render/screen_pointer.h"

#include "platform/win32/relative_pointer.h"

void ScreenPointer::FollowFullScreen()
{
    if (!app.windowed && !relative)
        relative = StartRelativePointer(app.window) != FALSE;
    else if (app.windowed && relative)
        Release();
}

void ScreenPointer::ReadCursor(int* x, int* y)
{
    FollowFullScreen();
    int dx = 0, dy = 0;
    ReadRelativePointer(&dx, &dy);
    cursorX += dx;
    cursorY += dy;
    *x = cursorX;
    *y = cursorY;
}

void ScreenPointer::MoveCursor(int x, int y)
{
    FollowFullScreen();
    // Motion made before the move is gone, as it is when a pointer is moved.
    int dx = 0, dy = 0;
    ReadRelativePointer(&dx, &dy);
    cursorX = x;
    cursorY = y;
}

void ScreenPointer::BackBufferSize(int* width, int* height)
{
    *width = static_cast<int>(app.backBufferDesc.Width);
    *height = static_cast<int>(app.backBufferDesc.Height);
}

void ScreenPointer::Release()
{
    if (relative)
        StopRelativePointer();
    relative = false;
}
