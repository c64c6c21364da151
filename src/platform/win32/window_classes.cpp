// Window classes and the stock brushes a class may paint its background with.

#include <array>
#include <map>

#include "platform/win32/window_kinds.h"

namespace {

// Built on first call, so the map is there even when used while other globals are still being set
// up.
std::map<std::string, WindowClassRecord>& Classes()
{
    static std::map<std::string, WindowClassRecord> classes;
    return classes;
}

// Atoms start at 0xC000 and rise by one per successful registration; unregistering a class does
// not give its atom back.
ATOM nextAtom = 0xC000;

// Indexed by stock-object kind, so entry 4 is BLACK_BRUSH and entry 5 is NULL_BRUSH, the only
// entry with its flag set.
std::array<StockBrush, 6> stockBrushes{{{RGB(255, 255, 255), false},
                                        {RGB(192, 192, 192), false},
                                        {RGB(128, 128, 128), false},
                                        {RGB(64, 64, 64), false},
                                        {RGB(0, 0, 0), false},
                                        {0, true}}};

}  // namespace

// A handle is a stock brush only when it points at an element of stockBrushes; any other handle,
// null included, gives null.
const StockBrush* AsStockBrush(HBRUSH brush)
{
    auto* candidate = reinterpret_cast<const StockBrush*>(brush);
    for (const StockBrush& stock : stockBrushes)
        if (&stock == candidate)
            return candidate;
    return nullptr;
}

ATOM RegisterClassA(const WNDCLASSA* windowClass)
{
    // Integer-atom class names, extra bytes and class menus are refused, since a record has no
    // place for them.
    if (windowClass == nullptr || windowClass->lpfnWndProc == nullptr || windowClass->lpszClassName == nullptr ||
        IS_INTRESOURCE(windowClass->lpszClassName) || windowClass->cbClsExtra != 0 || windowClass->cbWndExtra != 0 ||
        windowClass->lpszMenuName != nullptr) {
        SetLastErrorCode(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string name = windowClass->lpszClassName;
    // A duplicate name fails and leaves the existing record as it was.
    if (Classes().count(name) != 0) {
        SetLastErrorCode(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    WindowClassRecord& record = Classes()[name];
    record.name = name;
    record.style = windowClass->style;
    record.procedure = windowClass->lpfnWndProc;
    record.icon = windowClass->hIcon;
    record.cursor = windowClass->hCursor;
    record.background = windowClass->hbrBackground;
    return nextAtom++;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE)
{
    if (className == nullptr || IS_INTRESOURCE(className) || Classes().count(className) == 0) {
        SetLastErrorCode(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // While any live window still uses the class, it stays registered and the call fails.
    for (HWND handle : AllWindowHandles())
        if (FindWindowRecord(handle)->windowClass.name == className)
            return FALSE;  // still in use
    Classes().erase(className);
    return TRUE;
}

const WindowClassRecord* FindWindowClass(const std::string& name)
{
    auto found = Classes().find(name);
    return found == Classes().end() ? nullptr : &found->second;
}

// Kinds 0 to 5 return the address of the matching stockBrushes entry as the handle; any other kind
// gives null.
HGDIOBJ GetStockObject(int kind)
{
    if (kind < 0 || kind >= static_cast<int>(stockBrushes.size()))
        return nullptr;
    return reinterpret_cast<HGDIOBJ>(&stockBrushes[kind]);
}

bool IsStockObject(HGDIOBJ object)
{
    return AsStockBrush(reinterpret_cast<HBRUSH>(object)) != nullptr;
}
