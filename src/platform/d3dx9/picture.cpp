#include "platform/d3dx9/picture.h"

#include <cstdarg>
#include <cstdio>
#include <new>

PictureReport Fault(PictureFault fault, const char* format, ...)
{
    PictureReport report;
    report.fault = fault;
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(report.reason, sizeof report.reason, format, arguments);
    va_end(arguments);
    return report;
}

bool AllocatePixels(Picture* picture, unsigned width, unsigned height)
{
    try {
        picture->pixels.resize(size_t{width} * height);
    } catch (const std::bad_alloc&) {
        return false;
    }
    picture->width = width;
    picture->height = height;
    return true;
}
