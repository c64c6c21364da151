// Message boxes and ANSI code pages.
//
// Implements: MessageBoxA with MB_OK and an optional MB_ICONERROR/MB_ICONWARNING/
// MB_ICONINFORMATION: a real modal dialog (SDL_ShowMessageBox: its own X
// window, titled with the caption, WM_CLASS "Quib", so that tools such as
// xdotool find it by title) with the text and an OK button; returns IDOK.
// While it is open, messages sent with SendMessageA still reach window
// procedures, but display events of our windows wait in the queue until the box
// is closed (the dialog runs its own event loop). While it is open the pointer
// is free of the cursor clip and shown, and the box has the keyboard focus;
// all three come back when it closes. SDL draws the box in a forked child,
// which keeps none of this process's X connections and dies with it. Without
// a display the caption and text are written to standard error and IDOK is
// returned.
// Texts are in the process's ANSI code page (CP_UTF8 by default, which passes
// ASCII through). Under CP_UTF8 a text that is not valid UTF-8 is read as code
// page 932, the one the program's Japanese texts are stored in; so a caller
// marks nothing, and SetProcessAnsiCodePage(932) is there for a whole process.
// Does not implement: buttons other than OK (MB_OKCANCEL and the like give 0),
// owner windows (the owner is ignored).
#pragma once

#include <functional>
#include <string>

#include "platform/win32/win_types.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
inline int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    return MessageBoxA(owner, text, caption, type);
}

// The process's ANSI code page.
UINT GetACP();
// Sets it for the whole process (CP_UTF8, 932, 1252, ...); FALSE for one iconv
// cannot convert.
BOOL SetProcessAnsiCodePage(UINT codePage);
// The text in UTF-8. CP_ACP means the process code page; invalid UTF-8 under
// CP_UTF8 is read as code page 932; bytes that still do not convert become '?'.
std::string AnsiToUtf8(const char* text, UINT codePage);

// What a box showed, already in UTF-8.
struct MessageBoxShown {
    std::string text;
    std::string caption;
    UINT type;
};
// Seam for tests: the observer sees every box before it opens. Returning true
// answers the box (MessageBoxA returns IDOK, no dialog opens); false lets the
// real dialog open. An empty function removes the observer.
using MessageBoxObserver = std::function<bool(const MessageBoxShown&)>;
void SetMessageBoxObserver(MessageBoxObserver observer);
