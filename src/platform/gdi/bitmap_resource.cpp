// Bitmaps from the program's resources, kept with their palette.
#include <algorithm>

#include "platform/gdi/gdi_objects.h"
#include "platform/win32/win_resources.h"

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name)
{
    const BitmapResource* resource = FindBitmapResource(instance, name);
    // A resource is refused unless it has a positive size, a palette that an 8-bit index can
    // address, and exactly width times height pixels in unpadded rows.
    if (resource == nullptr || resource->width <= 0 || resource->height <= 0 || resource->palette.size() > 256 ||
        resource->pixels.size() != static_cast<size_t>(resource->width) * resource->height)
        return nullptr;

    auto bitmap = std::make_unique<GdiBitmap>();
    bitmap->width = resource->width;
    bitmap->height = resource->height;
    bitmap->bitsPerPixel = 8;
    // Rows of a device bitmap are padded to 32 bits.
    bitmap->stride = (resource->width + 3) & ~3;
    bitmap->pixels.assign(static_cast<size_t>(bitmap->stride) * bitmap->height, 0);
    // Each unpadded source row is copied to the start of its padded row.
    for (int y = 0; y < bitmap->height; ++y)
        std::copy_n(resource->pixels.begin() + static_cast<ptrdiff_t>(y) * resource->width, resource->width,
                    bitmap->Row(y));
    bitmap->palette = resource->palette;
    return AdoptObject(std::move(bitmap));
}
