#include "platform/d3dx9/jpeg_reader.h"

#include <csetjmp>

#include <jerror.h>
#include <jpeglib.h>

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
    std::FILE* file;
    PictureReport report;
};

ErrorManager* ErrorsOf(j_common_ptr info)
{
    return reinterpret_cast<ErrorManager*>(info->err);
}

// libjpeg's default handler calls exit(); record why and jump back instead.
[[noreturn]] void FailDecode(j_common_ptr info)
{
    ErrorManager* errors = ErrorsOf(info);
    char message[JMSG_LENGTH_MAX];
    errors->base.format_message(info, message);
    const int code = errors->base.msg_code;
    if (code == JERR_OUT_OF_MEMORY) {
        errors->report = Fault(PictureFault::OutOfMemory, "out of memory (%s)", message);
    } else if (code == JERR_NO_BACKING_STORE || code == JERR_IMAGE_TOO_BIG) {
        errors->report =
            Fault(PictureFault::TooLarge, "too large (needs more than %ld MB to decode)", kJpegMaxDecodeBytes >> 20);
    } else {
        // What the decoder has taken from the file so far, less what it holds
        // unread; a file that ends too soon is broken where it ends (the
        // entropy decoder may not have handed back its unread count then).
        const auto* source = reinterpret_cast<j_decompress_ptr>(info)->src;
        const long unread = source && code != JWRN_JPEG_EOF ? static_cast<long>(source->bytes_in_buffer) : 0;
        const long offset = std::ftell(errors->file) - unread;
        errors->report = Fault(PictureFault::Corrupt, "corrupt at byte %ld (%s)", offset, message);
    }
    std::longjmp(errors->escape, 1);
}

// libjpeg only warns about truncated or corrupt data and pads the picture with
// grey; a wall picture like that is a broken file, so warnings fail the decode.
// Two are harmless and common in files cameras and editors write: stray bytes
// just before the end marker, and a newer JFIF revision.
void OnMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    const jpeg_error_mgr& errors = *info->err;
    const bool strayBytesAtEnd = errors.msg_code == JWRN_EXTRANEOUS_DATA && errors.msg_parm.i[1] == 0xD9;
    if (!strayBytesAtEnd && errors.msg_code != JWRN_JFIF_MAJOR)
        FailDecode(info);
}

void IgnoreOutput(j_common_ptr) {}

// The largest of the decoder's n/8 scales that brings both sides within
// maxSide, or, for a picture wider than that (a panorama), 1/8.
void ScaleToFit(jpeg_decompress_struct* info, unsigned maxSide)
{
    info->scale_denom = 8;
    for (unsigned eighths = 8; eighths >= 1; --eighths) {
        info->scale_num = eighths;
        jpeg_calc_output_dimensions(info);
        if (info->output_width <= maxSide && info->output_height <= maxSide)
            return;
    }
}

uint8_t InkFree(unsigned ink, unsigned black)
{
    return static_cast<uint8_t>((ink * black + 127) / 255);
}

// Adobe's files (and libjpeg's, which write the same marker) store CMYK
// inverted: 255 means no ink. Others store ink amounts.
void CmykToPixels(const JSAMPLE* cmyk, unsigned width, bool inverted, uint32_t* pixels)
{
    for (unsigned x = 0; x < width; ++x, cmyk += 4) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        pixels[x] = 0xFF000000u | uint32_t{InkFree(c, k)} << 16 | uint32_t{InkFree(m, k)} << 8 | InkFree(y, k);
    }
}

// Kept free of objects with destructors: a longjmp out of libjpeg lands here.
PictureReport Decode(jpeg_decompress_struct* info, ErrorManager* errors, unsigned maxSide, Picture* picture)
{
    if (setjmp(errors->escape) != 0)
        return errors->report;
    jpeg_create_decompress(info);
    info->mem->max_memory_to_use = kJpegMaxDecodeBytes;
    jpeg_stdio_src(info, errors->file);
    jpeg_read_header(info, TRUE);
    if (info->image_width == 0 || info->image_height == 0)
        return Fault(PictureFault::Corrupt, "corrupt (no picture size in its header)");
    ScaleToFit(info, maxSide);
    if (static_cast<unsigned long long>(info->output_width) * info->output_height > kPictureMaxPixels)
        return Fault(PictureFault::TooLarge, "too large (%u x %u pixels)", info->image_width, info->image_height);
    const bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
    info->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;  // BGRA: little-endian 0xAARRGGBB words
    jpeg_start_decompress(info);
    if (!AllocatePixels(picture, info->output_width, info->output_height))
        return Fault(PictureFault::OutOfMemory, "out of memory (%u x %u pixels)", info->output_width,
                     info->output_height);
    JSAMPARRAY cmykRow =
        cmyk ? info->mem->alloc_sarray(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, info->output_width * 4, 1)
             : nullptr;
    while (info->output_scanline < info->output_height) {
        uint32_t* pixels = &picture->pixels[size_t{info->output_scanline} * picture->width];
        if (cmyk) {
            jpeg_read_scanlines(info, cmykRow, 1);
            CmykToPixels(cmykRow[0], picture->width, info->saw_Adobe_marker, pixels);
        } else {
            JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels);
            jpeg_read_scanlines(info, &row, 1);
        }
    }
    jpeg_finish_decompress(info);
    ShrinkToFit(picture, maxSide);
    return PictureReport{};
}

}  // namespace

PictureReport ReadJpeg(std::FILE* file, unsigned maxSide, Picture* picture)
{
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    errors.file = file;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = FailDecode;
    errors.base.emit_message = OnMessage;
    errors.base.output_message = IgnoreOutput;
    const PictureReport report = Decode(&info, &errors, maxSide, picture);
    jpeg_destroy_decompress(&info);
    return report;
}
