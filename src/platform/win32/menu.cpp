/*
 * Keeps menus and accelerator tables as heap objects owned by file-wide sets, each handle being
 * the object's address. Every call looks its handle up in the set first, so a destroyed or foreign
 * handle gets the call's failure value and is never dereferenced. LoadMenuA builds a menu bar with
 * one level of popups from registered resources; SetMenu ties a menu to a window record and
 * DestroyMenu unties it and frees its popups. TranslateAcceleratorA matches key-down messages
 * against a loaded table and sends WM_COMMAND for the first match.
 */
#include <memory>
#include <set>

#include "platform/win32/resource_objects.h"
#include "platform/win32/window_registry.h"

namespace {

// Ordered by pointer; erasing an element frees its menu.
std::set<std::unique_ptr<MenuObject>>& Menus()
{
    static std::set<std::unique_ptr<MenuObject>> menus;
    return menus;
}

struct AcceleratorTable {
    std::vector<ACCEL> entries;
};

std::set<std::unique_ptr<AcceleratorTable>>& AcceleratorTables()
{
    static std::set<std::unique_ptr<AcceleratorTable>> tables;
    return tables;
}

// Linear scan comparing addresses, since the set's key is the unique_ptr and a raw handle cannot
// be looked up directly; an unknown handle gives null.
template <typename T>
T* FindLive(std::set<std::unique_ptr<T>>& objects, const void* handle)
{
    for (auto& object : objects)
        if (object.get() == handle)
            return object.get();
    return nullptr;
}

// Erasing frees the object, so the caller's pointer dangles afterwards.
template <typename T>
void EraseLive(std::set<std::unique_ptr<T>>& objects, const T* object)
{
    for (auto it = objects.begin(); it != objects.end(); ++it)
        if (it->get() == object) {
            objects.erase(it);
            return;
        }
}

HMENU NewMenu()
{
    auto menu = std::make_unique<MenuObject>();
    // The address is taken before the move; moving the unique_ptr keeps it.
    HMENU handle = reinterpret_cast<HMENU>(menu.get());
    Menus().insert(std::move(menu));
    return handle;
}

bool KeyHeld(int virtualKey)
{
    // The high bit of GetKeyState is set while the key is down.
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

}  // namespace

MenuObject* AsMenuObject(HMENU menu)
{
    return menu == nullptr ? nullptr : FindLive(Menus(), menu);
}

// Every call makes new objects. An unknown id sets ERROR_RESOURCE_NAME_NOT_FOUND, but a name
// ResourceIdOf rejects returns null without setting an error.
HMENU LoadMenuA(HINSTANCE, LPCSTR name)
{
    WORD id = 0;
    if (!ResourceIdOf(name, &id))
        return nullptr;
    for (const MenuResource& resource : RegisteredResources().menus) {
        if (resource.id != id)
            continue;
        HMENU bar = NewMenu();
        for (const MenuPopupResource& popup : resource.popups) {
            HMENU popupMenu = NewMenu();
            for (const MenuItemResource& item : popup.items)
                AsMenuObject(popupMenu)->items.push_back({item.flags, item.command, item.text, nullptr});
            AsMenuObject(bar)->items.push_back({MF_POPUP, 0, popup.text, popupMenu});
        }
        return bar;
    }
    SetLastErrorCode(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HMENU GetMenu(HWND window)
{
    WindowRecord* record = FindWindowRecord(window);
    return record == nullptr ? nullptr : record->menu;
}

// Only windows with an SDL window take a menu. A null menu detaches; the previous menu is only
// untied, never destroyed, and a handle not in the set changes nothing.
BOOL SetMenu(HWND window, HMENU menu)
{
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr || record->sdlWindow == nullptr)
        return FALSE;
    MenuObject* object = AsMenuObject(menu);
    if (menu != nullptr && object == nullptr)
        return FALSE;
    if (MenuObject* previous = AsMenuObject(record->menu))
        previous->attachedTo = nullptr;
    record->menu = menu;
    if (object != nullptr)
        object->attachedTo = window;
    return TRUE;
}

// The window's menu is cleared only if it still is this menu. Popups are destroyed recursively
// before this object is erased, so it stays valid through the loop.
BOOL DestroyMenu(HMENU menu)
{
    MenuObject* object = AsMenuObject(menu);
    if (object == nullptr)
        return FALSE;
    if (WindowRecord* record = FindWindowRecord(object->attachedTo); record != nullptr && record->menu == menu)
        record->menu = nullptr;
    for (MenuObject::Item& item : object->items)
        if (item.popup != nullptr)
            DestroyMenu(item.popup);
    EraseLive(Menus(), object);
    return TRUE;
}

int GetMenuItemCount(HMENU menu)
{
    MenuObject* object = AsMenuObject(menu);
    return object == nullptr ? -1 : static_cast<int>(object->items.size());
}

// ~0u marks both a popup item and a position out of range.
UINT GetMenuItemID(HMENU menu, int position)
{
    MenuObject* object = AsMenuObject(menu);
    if (object == nullptr || position < 0 || position >= static_cast<int>(object->items.size()))
        return ~0u;
    const MenuObject::Item& item = object->items[position];
    return item.popup != nullptr ? ~0u : item.command;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    MenuObject* object = AsMenuObject(menu);
    if (object == nullptr || position < 0 || position >= static_cast<int>(object->items.size()))
        return nullptr;
    return object->items[position].popup;
}

HACCEL LoadAcceleratorsA(HINSTANCE, LPCSTR name)
{
    WORD id = 0;
    if (!ResourceIdOf(name, &id))
        return nullptr;
    for (const AcceleratorTableResource& resource : RegisteredResources().acceleratorTables) {
        if (resource.id != id)
            continue;
        auto table = std::make_unique<AcceleratorTable>();
        table->entries = resource.entries;
        HACCEL handle = reinterpret_cast<HACCEL>(table.get());
        AcceleratorTables().insert(std::move(table));
        return handle;
    }
    SetLastErrorCode(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

// Alt comes from bit 29 of lParam, Control and Shift from the key state at the time of the call.
// Modifiers must match exactly: an entry with FVIRTKEY|FCONTROL for 'S' fires on Ctrl+S but not on
// Ctrl+Shift+S.
int TranslateAcceleratorA(HWND window, HACCEL table, LPMSG message)
{
    AcceleratorTable* accelerators = FindLive(AcceleratorTables(), table);
    if (accelerators == nullptr || message == nullptr || FindWindowRecord(window) == nullptr)
        return 0;
    if (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN)
        return 0;
    bool alt = (message->lParam & (1 << 29)) != 0;
    bool control = KeyHeld(VK_CONTROL);
    bool shift = KeyHeld(VK_SHIFT);
    for (const ACCEL& entry : accelerators->entries) {
        // Character accelerators would need WM_CHAR, which is never produced.
        if (!(entry.fVirt & FVIRTKEY) || entry.key != message->wParam)
            continue;
        if (((entry.fVirt & FALT) != 0) != alt || ((entry.fVirt & FCONTROL) != 0) != control ||
            ((entry.fVirt & FSHIFT) != 0) != shift)
            continue;
        // The high word 1 marks the command as coming from an accelerator; the message is sent
        // synchronously before 1 is returned.
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
        return 1;
    }
    return 0;
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
    AcceleratorTable* accelerators = FindLive(AcceleratorTables(), table);
    if (accelerators == nullptr)
        return FALSE;
    EraseLive(AcceleratorTables(), accelerators);
    return TRUE;
}
