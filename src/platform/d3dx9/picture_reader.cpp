/*
 * Opens a path read-only without blocking, refuses anything that is not a regular file, then looks
 * at its first eight bytes to hand the stream to the JPEG or PNG decoder. Each failure along the
 * way becomes a PictureReport with a one-line reason. The picture is reset to empty on entry and
 * again after a failed decode, so the caller gets either a whole picture or none.
 */
#include "platform/d3dx9/picture_reader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/d3dx9/jpeg_reader.h"
#include "platform/d3dx9/png_reader.h"

namespace {

PictureReport Decode(std::FILE* file, unsigned maxSide, Picture* picture)
{
    unsigned char start[8] = {};
    // A file shorter than eight bytes gives a smaller count; each signature test below requires
    // its full length within that count.
    const size_t got = std::fread(start, 1, sizeof start, file);
    if (std::ferror(file))
        return Fault(PictureFault::Unreadable, "unreadable (%s)", std::strerror(errno));
    if (got == 0)
        return Fault(PictureFault::NotAPicture, "not a JPEG or PNG picture (empty file)");
    // The decoders read from the start of the stream, so the sniffed bytes are put back.
    std::rewind(file);
    static const unsigned char jpegStart[] = {0xFF, 0xD8, 0xFF};
    static const unsigned char pngStart[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (got >= sizeof jpegStart && std::memcmp(start, jpegStart, sizeof jpegStart) == 0)
        return ReadJpeg(file, maxSide, picture);
    if (got >= sizeof pngStart && std::memcmp(start, pngStart, sizeof pngStart) == 0)
        return ReadPng(file, maxSide, picture);
    return Fault(PictureFault::NotAPicture, "not a JPEG or PNG picture");
}

// What a name that is not a regular file names.
const char* KindOfFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "an unknown kind";
}

// Why a name that cannot be opened cannot be read.
PictureReport OpenFault(const char* path, int error)
{
    struct stat link {};
    // open reports ENOENT for a dangling symbolic link too; lstat succeeding on the name tells
    // that case apart from a name that does not exist.
    if (error == ENOENT && lstat(path, &link) == 0 && S_ISLNK(link.st_mode))
        return Fault(PictureFault::Unreadable, "unreadable (a symbolic link to nothing)");
    if (error == ENOENT)
        return Fault(PictureFault::Missing, "missing");
    return Fault(PictureFault::Unreadable, "unreadable (%s)", std::strerror(error));
}

}  // namespace

PictureReport ReadPictureFile(const char* path, unsigned maxSide, Picture* picture)
{
    *picture = Picture{};
    if (path == nullptr || *path == '\0')
        return Fault(PictureFault::Missing, "missing (no file name)");
    // Without O_NONBLOCK, opening a FIFO would wait for a writer for ever.
    const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return OpenFault(path, errno);
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        // errno is saved first because close may change it.
        const int error = errno;
        close(descriptor);
        return Fault(PictureFault::Unreadable, "unreadable (%s)", std::strerror(error));
    }
    // A FIFO opens at once thanks to O_NONBLOCK and is refused here along with folders, devices
    // and sockets.
    if (!S_ISREG(status.st_mode)) {
        close(descriptor);
        return Fault(PictureFault::Unreadable, "unreadable (%s, not a regular file)", KindOfFile(status.st_mode));
    }
    // Once fdopen succeeds the stream owns the descriptor and fclose closes it; on failure the
    // descriptor is still ours to close.
    std::FILE* file = fdopen(descriptor, "rb");
    if (file == nullptr) {
        close(descriptor);
        return Fault(PictureFault::Unreadable, "unreadable (%s)", std::strerror(errno));
    }
    const PictureReport report = Decode(file, maxSide, picture);
    std::fclose(file);
    if (report.fault != PictureFault::None)
        *picture = Picture{};
    return report;
}
