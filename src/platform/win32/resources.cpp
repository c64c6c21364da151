/*
 * Keeps the program's registered resources and hands out icon and cursor handles that are
 * addresses of objects owned here. An icon loaded from the registered pixels is built once per id
 * and cached for the process. A stock icon is an empty object made on first request, and a cursor
 * handle points into a fixed table. AsIconObject accepts a handle only when it matches one of the
 * cached icon objects, so any other pointer yields null.
 */
#include <cstdlib>
#include <map>
#include <memory>

#include "platform/win32/resource_objects.h"
#include "platform/win32/window_registry.h"

namespace {

// A function-local static is built on first use, so registration and lookups work in any order
// during start-up.
ProgramResources& Registered()
{
    static ProgramResources resources;
    return resources;
}

// Icons are loaded once per id and live for the process, as loaded icons do.
std::map<WORD, std::unique_ptr<IconObject>>& LoadedIcons()
{
    static std::map<WORD, std::unique_ptr<IconObject>> icons;
    return icons;
}

std::map<WORD, std::unique_ptr<IconObject>>& StockIcons()
{
    static std::map<WORD, std::unique_ptr<IconObject>> icons;
    return icons;
}

struct CursorObject {
    WORD id;
};
// Cursor handles are the addresses of these entries, and only these ids yield a cursor.
CursorObject stockCursors[] = {{32512}, {32513}, {32514}, {32515}, {32649}};

}  // namespace

bool ResourceIdOf(LPCSTR name, WORD* id)
{
    if (name == nullptr)
        return false;
    // In the MAKEINTRESOURCE form the pointer value itself is the id.
    if (IS_INTRESOURCE(name)) {
        *id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
        return true;
    }
    if (name[0] != '#')
        return false;
    char* end = nullptr;
    long value = std::strtol(name + 1, &end, 10);
    // Rejects a bare "#", trailing text such as "#12a", and values outside a WORD: "#101" gives
    // 101, while "#70000" fails.
    if (end == name + 1 || *end != '\0' || value < 0 || value > 0xFFFF)
        return false;
    *id = static_cast<WORD>(value);
    return true;
}

void RegisterProgramResources(ProgramResources resources)
{
    Registered() = std::move(resources);
}

const ProgramResources& RegisteredResources()
{
    return Registered();
}

const BitmapResource* FindBitmapResource(HINSTANCE, LPCSTR name)
{
    if (name == nullptr)
        return nullptr;
    std::string wanted;
    WORD id = 0;
    // An integer id is looked up as its "#<id>" text, so MAKEINTRESOURCE(5) finds a bitmap named
    // "#5". A string name is compared exactly as given.
    if (IS_INTRESOURCE(name) && ResourceIdOf(name, &id))
        wanted = std::string(1, '#').append(std::to_string(id));
    else
        wanted = name;
    for (const BitmapResource& bitmap : Registered().bitmaps)
        if (bitmap.name == wanted)
            return &bitmap;
    return nullptr;
}

const IconObject* AsIconObject(HICON icon)
{
    // The handle is only compared against the live objects, never read, so a stray handle gives
    // null.
    auto* candidate = reinterpret_cast<const IconObject*>(icon);
    for (auto* icons : {&LoadedIcons(), &StockIcons()})
        for (auto& [id, object] : *icons)
            if (object.get() == candidate)
                return candidate;
    return nullptr;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name)
{
    WORD id = 0;
    if (!ResourceIdOf(name, &id)) {
        SetLastErrorCode(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // A null instance asks for a stock icon, which carries its id but no pixels.
    if (instance == nullptr) {
        if (id < 32512 || id > 32517) {
            SetLastErrorCode(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        // The first request inserts an empty slot and fills it here, and later requests return the
        // same object.
        auto& stock = StockIcons()[id];
        if (!stock) {
            stock = std::make_unique<IconObject>();
            stock->id = id;
        }
        return reinterpret_cast<HICON>(stock.get());
    }
    if (auto loaded = LoadedIcons().find(id); loaded != LoadedIcons().end())
        return reinterpret_cast<HICON>(loaded->second.get());
    for (const IconResource& icon : Registered().icons) {
        if (icon.id != id)
            continue;
        // A pixel count other than width times height, such as 32×32 with 1000 pixels, refuses the
        // icon. The search stops at the first entry with that id.
        if (icon.width <= 0 || icon.height <= 0 ||
            icon.argbPixels.size() != static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height))
            break;
        auto object = std::make_unique<IconObject>();
        object->id = id;
        object->width = icon.width;
        object->height = icon.height;
        object->argbPixels = icon.argbPixels;
        // The handle is taken before the move empties the pointer, and the map keeps ownership
        // from then on.
        HICON handle = reinterpret_cast<HICON>(object.get());
        LoadedIcons()[id] = std::move(object);
        return handle;
    }
    SetLastErrorCode(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    WORD id = 0;
    // Only a null instance with a listed id gives a cursor, so any name from the program's own
    // resources fails.
    if (instance == nullptr && ResourceIdOf(name, &id))
        for (CursorObject& cursor : stockCursors)
            if (cursor.id == id)
                return reinterpret_cast<HCURSOR>(&cursor);
    SetLastErrorCode(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}
