#include "platform/d3dx9/jpeg_reader.h"

#include <csetjmp>
#include <cstdio>
#include <sys/stat.h>

#include <jpeglib.h>

namespace {

// A JPEG file this size or larger is not a picture we would want to read.
constexpr long kMaxFileBytes = 64L << 20;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
};

// libjpeg's default handler calls exit(); jump back to the caller instead.
[[noreturn]] void FailDecode(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

// libjpeg only warns about truncated or corrupt data and pads the picture with grey;
// a wall picture like that is a broken file, so every warning fails the decode.
void OnMessage(j_common_ptr info, int level)
{
    if (level < 0) {
        FailDecode(info);
    }
}

void IgnoreOutput(j_common_ptr) {}

bool ReadWholeFile(const char* path, std::vector<unsigned char>* bytes)
{
    struct stat status {};
    if (path == nullptr || stat(path, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0 ||
        status.st_size >= kMaxFileBytes) {
        return false;
    }
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    bytes->resize(static_cast<size_t>(status.st_size));
    const size_t read = std::fread(bytes->data(), 1, bytes->size(), file);
    std::fclose(file);
    return read == bytes->size();
}

// Kept free of objects with destructors: a longjmp out of libjpeg lands here.
bool Decode(const std::vector<unsigned char>& bytes, JpegImage* image)
{
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = FailDecode;
    errors.base.emit_message = OnMessage;
    errors.base.output_message = IgnoreOutput;
    if (setjmp(errors.escape) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > kJpegMaxSide ||
        info.image_height > kJpegMaxSide) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_BGRA;  // little-endian 0xAARRGGBB words
    jpeg_start_decompress(&info);
    image->width = info.output_width;
    image->height = info.output_height;
    image->pixels.resize(size_t{image->width} * image->height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(&image->pixels[size_t{info.output_scanline} * image->width]);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

bool ReadJpegFile(const char* path, JpegImage* image)
{
    *image = JpegImage{};
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(path, &bytes) || !Decode(bytes, image)) {
        *image = JpegImage{};
        return false;
    }
    return true;
}
