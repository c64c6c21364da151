// Menus and keyboard accelerators, loaded from the program's resources
// (win_resources.h).
//
// Implements: LoadMenuA, GetMenu, SetMenu, DestroyMenu, GetMenuItemCount,
// GetMenuItemID, GetSubMenu; LoadAcceleratorsA, TranslateAcceleratorA (a
// matching WM_KEYDOWN/WM_SYSKEYDOWN becomes WM_COMMAND with wParam
// MAKEWPARAM(command, 1), sent to the window), DestroyAcceleratorTable.
// Does not implement: showing a menu. A menu attached to a window is kept as
// data only (no menu bar is drawn under X), so WM_ENTERMENULOOP and
// WM_EXITMENULOOP never arrive and the items' commands come only from accelerators.
#pragma once

#include "platform/win32/win_message.h"

// ACCEL.fVirt
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

// Menu item flags
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;

HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);
HMENU GetMenu(HWND window);
// A null menu detaches the current one (which is not destroyed).
BOOL SetMenu(HWND window, HMENU menu);
// Destroys the menu and its popups; a window it was attached to loses it.
BOOL DestroyMenu(HMENU menu);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);

HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name);
// Non-zero when the message was a key of the table and its command was sent.
int TranslateAcceleratorA(HWND window, HACCEL table, LPMSG message);
BOOL DestroyAcceleratorTable(HACCEL table);

inline HMENU LoadMenu(HINSTANCE instance, LPCSTR name)
{
    return LoadMenuA(instance, name);
}
inline HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name)
{
    return LoadAcceleratorsA(instance, name);
}
inline int TranslateAccelerator(HWND w, HACCEL table, LPMSG msg)
{
    return TranslateAcceleratorA(w, table, msg);
}
