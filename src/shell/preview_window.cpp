/*
 * Registers the preview class, sizes a child window to the parent's rectangle and paints the
 * resource bitmap stretched over it. The size is kept in previewWidth and previewHeight: it is set
 * once in OpenPreviewWindow and read on every WM_PAINT, so the painted area stays as it was when
 * the window opened.
 */
#include "shell/preview_window.h"

#include "framework/app_shell.h"
#include "platform/gdi/wingdi.h"
#include "shell/command_line.h"

int previewWidth = 0;
int previewHeight = 0;

namespace {

void PaintPreview(HWND hwnd)
{
    PAINTSTRUCT paint;
    HDC target = BeginPaint(hwnd, &paint);
    HDC memory = CreateCompatibleDC(target);
    // Loaded and freed on every paint: the preview paints rarely.
    HBITMAP bitmap = LoadBitmapA(GetModuleHandleA(nullptr), IDB_SMALLWND);
    if (bitmap != nullptr) {
        BITMAP size{};
        GetObjectA(bitmap, sizeof(size), &size);
        HGDIOBJ old = SelectObject(memory, bitmap);
        // The whole bitmap is stretched over the stored area, whatever its size: a 100x80 bitmap
        // drawn into a 300x200 preview is scaled up three times across and two and a half times
        // down.
        StretchBlt(target, 0, 0, previewWidth, previewHeight, memory, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
        // The old object goes back before DeleteDC and DeleteObject, so the bitmap is no longer
        // selected into a DC when it is deleted.
        SelectObject(memory, old);
    }
    DeleteDC(memory);
    if (bitmap != nullptr)
        DeleteObject(bitmap);
    EndPaint(hwnd, &paint);
}

}  // namespace

LRESULT CALLBACK PreviewWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        PaintPreview(hwnd);
        return 0;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        // Ends the message loop that the caller runs once the window is gone.
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

bool OpenPreviewWindow(HINSTANCE instance, int show)
{
    WNDCLASSA windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = PreviewWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_MAIN_ICON));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = windowClassName;
    if (RegisterClassA(&windowClass) == 0)
        return false;

    RECT parentRect{};
    // An invalid parent handle fails here, before the child is created, and the class stays
    // registered.
    if (!GetWindowRect(parentWindow, &parentRect))
        return false;
    previewWidth = parentRect.right - parentRect.left;
    previewHeight = parentRect.bottom - parentRect.top;

    HWND preview = CreateWindowExA(0, windowClassName, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                                   0, previewWidth, previewHeight, parentWindow, nullptr, instance, nullptr);
    if (preview == nullptr)
        return false;
    ShowWindow(preview, show);
    UpdateWindow(preview);
    return true;
}
