#include "platform/d3dx9/picture_reader.h"

#include <cerrno>
#include <cstring>

#include "platform/d3dx9/jpeg_reader.h"
#include "platform/d3dx9/png_reader.h"

namespace {

PictureReport Decode(std::FILE* file, unsigned maxSide, Picture* picture)
{
    unsigned char start[8] = {};
    const size_t got = std::fread(start, 1, sizeof start, file);
    if (std::ferror(file))
        return Fault(PictureFault::Unreadable, "unreadable (%s)", std::strerror(errno));
    if (got == 0)
        return Fault(PictureFault::NotAPicture, "not a JPEG or PNG picture (empty file)");
    std::rewind(file);
    static const unsigned char jpegStart[] = {0xFF, 0xD8, 0xFF};
    static const unsigned char pngStart[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (got >= sizeof jpegStart && std::memcmp(start, jpegStart, sizeof jpegStart) == 0)
        return ReadJpeg(file, maxSide, picture);
    if (got >= sizeof pngStart && std::memcmp(start, pngStart, sizeof pngStart) == 0)
        return ReadPng(file, maxSide, picture);
    return Fault(PictureFault::NotAPicture, "not a JPEG or PNG picture");
}

}  // namespace

PictureReport ReadPictureFile(const char* path, unsigned maxSide, Picture* picture)
{
    *picture = Picture{};
    if (path == nullptr || *path == '\0')
        return Fault(PictureFault::Missing, "missing (no file name)");
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return errno == ENOENT ? Fault(PictureFault::Missing, "missing")
                               : Fault(PictureFault::Unreadable, "unreadable (%s)", std::strerror(errno));
    }
    const PictureReport report = Decode(file, maxSide, picture);
    std::fclose(file);
    if (report.fault != PictureFault::None)
        *picture = Picture{};
    return report;
}
