/*
 * Keeps the table of live handles. Device contexts are held as raw pointers in a set, while GDI
 * objects are owned by unique_ptrs keyed by their raw pointer, so erasing an entry destroys the
 * object. Each Live lookup answers null for a pointer that is not in the table, and LiveBitmap and
 * LiveFont add a dynamic_cast check of the object's kind. The stock bitmap and font are function
 * statics kept outside the table: LiveObject accepts them directly, and ReleaseObject never frees
 * them.
 */
#include "platform/gdi/gdi_objects.h"

#include <unordered_map>
#include <unordered_set>

#include "platform/gdi/font_face.h"

namespace {

struct HandleTable {
    std::unordered_set<HDC__*> contexts;
    std::unordered_map<HGDIOBJ__*, std::unique_ptr<HGDIOBJ__>> objects;

    // Contexts still open when the table is destroyed at exit are deleted here.
    ~HandleTable()
    {
        for (HDC__* dc : contexts)
            delete dc;
    }
};

HandleTable& Handles()
{
    static HandleTable table;
    return table;
}

}  // namespace

COLORREF GdiBitmap::PixelAt(int x, int y) const
{
    const uint8_t* row = Row(y);
    if (bitsPerPixel == 8) {
        const uint8_t index = row[x];
        // An index outside the palette reads as black; 32-bit pixels are stored blue, green, red.
        return index < palette.size() ? palette[index] : RGB(0, 0, 0);
    }
    const uint8_t* p = row + x * 4;
    return RGB(p[2], p[1], p[0]);
}

HDC__* NewDeviceContext()
{
    auto* dc = new HDC__;
    Handles().contexts.insert(dc);
    return dc;
}

void FreeDeviceContext(HDC__* dc)
{
    // Selection counts drop so that a bitmap or font held by no other context can be deleted
    // again.
    if (dc->bitmap != nullptr)
        --dc->bitmap->selectionCount;
    if (dc->font != nullptr)
        --dc->font->selectionCount;
    Handles().contexts.erase(dc);
    delete dc;
}

HDC__* LiveDeviceContext(HDC dc)
{
    return Handles().contexts.contains(dc) ? dc : nullptr;
}

HGDIOBJ AdoptObject(std::unique_ptr<HGDIOBJ__> object)
{
    HGDIOBJ__* raw = object.get();
    Handles().objects.emplace(raw, std::move(object));
    return raw;
}

HGDIOBJ__* LiveObject(HGDIOBJ handle)
{
    if (handle == nullptr)
        return nullptr;
    if (handle == StockBitmap() || handle == StockFont())
        return handle;
    return Handles().objects.contains(handle) ? handle : nullptr;
}

void ReleaseObject(HGDIOBJ__* object)
{
    // Erasing the entry destroys the object through its unique_ptr, and the handle becomes stale
    // for every lookup.
    Handles().objects.erase(object);
}

GdiBitmap* LiveBitmap(HGDIOBJ handle)
{
    // Null for a stale handle and for a live object of another kind.
    return dynamic_cast<GdiBitmap*>(LiveObject(handle));
}

GdiFont* LiveFont(HGDIOBJ handle)
{
    return dynamic_cast<GdiFont*>(LiveObject(handle));
}

GdiBitmap* StockBitmap()
{
    static GdiBitmap bitmap = [] {
        GdiBitmap b;
        b.width = b.height = 1;
        b.stride = 4;
        b.pixels.assign(4, 0);
        b.stock = true;
        return b;
    }();
    return &bitmap;
}

GdiFont* StockFont()
{
    static std::unique_ptr<GdiFont> font = [] {
        // A bold, antialiased, 16-pixel cell in the default face. This is null when no face can be
        // opened, so contexts may start with no font.
        std::unique_ptr<GdiFont> f = OpenFont({"", 16, FW_BOLD, false, true});
        if (f)
            f->stock = true;
        return f;
    }();
    return font.get();
}
