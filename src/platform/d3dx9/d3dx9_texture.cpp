// D3DXCreateTextureFromFileA: a JPEG or PNG file into a managed X8R8G8B8
// texture with every mip level down to 1 x 1.
#include <algorithm>
#include <bit>
#include <chrono>
#include <future>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/d3d9/d3d9_texture.h"
#include "platform/d3dx9/d3dx9.h"
#include "platform/d3dx9/picture_load_listener.h"
#include "platform/d3dx9/picture_read_ahead.h"
#include "platform/d3dx9/picture_reader.h"
#include "platform/win32/debug_log.h"
#include "platform/win32/fork_guard.h"

namespace {

// Larger pictures are reduced to this many texels a side: the walls gain
// nothing visible beyond it, and each stays near 22 MB with its mip levels
// (and as much again in the driver).
constexpr UINT kPictureMaxSide = 2048;

struct Image {
    UINT width = 0;
    UINT height = 0;
    PixelArray pixels;
};

UINT NextPowerOfTwo(UINT value)
{
    UINT result = 1;
    while (result < value) {
        result *= 2;
    }
    return result;
}

uint32_t Channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

// Bilinear resampling with texel centres aligned, like D3DX's default stretch of a
// picture whose sides are not powers of two.
Image Resample(const Picture& source, UINT width, UINT height)
{
    Image result{width, height, PixelArray(size_t{width} * height)};
    const auto sourceAt = [&source](UINT x, UINT y) { return source.pixels[size_t{y} * source.width + x]; };
    for (UINT y = 0; y < height; ++y) {
        const float fy = std::clamp((y + 0.5f) * source.height / height - 0.5f, 0.0f, source.height - 1.0f);
        const UINT y0 = static_cast<UINT>(fy);
        const UINT y1 = std::min(y0 + 1, source.height - 1);
        const float wy = fy - y0;
        for (UINT x = 0; x < width; ++x) {
            const float fx = std::clamp((x + 0.5f) * source.width / width - 0.5f, 0.0f, source.width - 1.0f);
            const UINT x0 = static_cast<UINT>(fx);
            const UINT x1 = std::min(x0 + 1, source.width - 1);
            const float wx = fx - x0;
            uint32_t pixel = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const float top = Channel(sourceAt(x0, y0), shift) * (1 - wx) + Channel(sourceAt(x1, y0), shift) * wx;
                const float low = Channel(sourceAt(x0, y1), shift) * (1 - wx) + Channel(sourceAt(x1, y1), shift) * wx;
                pixel |= static_cast<uint32_t>(top * (1 - wy) + low * wy + 0.5f) << shift;
            }
            result.pixels[size_t{y} * width + x] = pixel;
        }
    }
    return result;
}

}  // namespace

namespace {

PictureLoadListener loadListener = nullptr;

// Waits for a decode, calling the listener every 50 ms meanwhile.
PictureReport AwaitListening(std::future<PictureReport>& report)
{
    if (loadListener != nullptr) {
        while (report.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            loadListener();
    }
    return report.get();
}

struct PictureAhead {
    std::string path;
    Picture picture;
    std::promise<PictureReport> decoded;
    std::future<PictureReport> report = decoded.get_future();
};

// Touched by the main thread only; the reader keeps its own references.
std::vector<std::shared_ptr<PictureAhead>> picturesAhead;
// Ready when the reader has decoded its last picture. The reader runs
// detached: a program ended by a key while it decodes does not wait for it.
std::future<void> aheadReaderDone;

std::shared_ptr<PictureAhead> TakePictureAhead(const char* path, UINT maxSide)
{
    if (maxSide != kPictureMaxSide)
        return nullptr;
    for (auto at = picturesAhead.begin(); at != picturesAhead.end(); ++at) {
        if ((*at)->path == path) {
            std::shared_ptr<PictureAhead> ahead = std::move(*at);
            picturesAhead.erase(at);
            return ahead;
        }
    }
    return nullptr;
}

PictureReport ReadListening(const char* path, UINT maxSide, Picture* picture)
{
    if (const std::shared_ptr<PictureAhead> ahead = TakePictureAhead(path, maxSide)) {
        const PictureReport report = AwaitListening(ahead->report);
        if (report.fault == PictureFault::None) {
            *picture = std::move(ahead->picture);
            return report;
        }
    }
    if (loadListener == nullptr)
        return ReadPictureFile(path, maxSide, picture);
    std::packaged_task<PictureReport()> read([=] { return ReadPictureFile(path, maxSide, picture); });
    std::future<PictureReport> report = read.get_future();
    try {
        std::thread decoder([&read] { read(); });
        const PictureReport decoded = AwaitListening(report);
        decoder.join();
        return decoded;
    } catch (const std::system_error&) {
        read();  // no thread to spare: decoded here, unheard
    }
    return report.get();
}

}  // namespace

void ReadPicturesAhead(const std::vector<std::string>& paths)
{
    // One reader at a time; what an earlier call read and nobody took goes.
    if (aheadReaderDone.valid())
        aheadReaderDone.wait();
    picturesAhead.clear();
    std::vector<std::shared_ptr<PictureAhead>> queue;
    for (const std::string& path : paths) {
        queue.push_back(std::make_shared<PictureAhead>());
        queue.back()->path = path;
    }
    std::promise<void> done;
    std::future<void> readerDone = done.get_future();
    try {
        std::thread([queue, done = std::move(done)]() mutable {
            for (const std::shared_ptr<PictureAhead>& ahead : queue) {
                const auto decoding = HoldOffForks();
                ahead->decoded.set_value(ReadPictureFile(ahead->path.c_str(), kPictureMaxSide, &ahead->picture));
            }
            done.set_value();
        }).detach();
    } catch (const std::system_error&) {
        return;  // no thread to spare: each picture is read when it is loaded
    }
    aheadReaderDone = std::move(readerDone);
    picturesAhead = std::move(queue);
}

void SetPictureLoadListener(PictureLoadListener listener)
{
    loadListener = listener;
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, LPCSTR path, IDirect3DTexture9** texture)
{
    if (texture != nullptr) {
        *texture = nullptr;
    }
    REFUSE_IF(device == nullptr, D3DERR_INVALIDCALL, NoDevice);
    REFUSE_IF(path == nullptr, D3DERR_INVALIDCALL, NoPath);
    REFUSE_IF(texture == nullptr, D3DERR_INVALIDCALL, NoTextureOut);
    // Decoded no larger than the device takes, so that sides stretched up to
    // powers of two stay within it too.
    UINT maxSide = kPictureMaxSide;
    D3DCAPS9 caps{};
    if (device->GetDeviceCaps(&caps) >= 0 && caps.MaxTextureWidth > 0 && caps.MaxTextureHeight > 0) {
        maxSide = std::bit_floor(
            std::min({maxSide, static_cast<UINT>(caps.MaxTextureWidth), static_cast<UINT>(caps.MaxTextureHeight)}));
    }
    Picture picture;
    const PictureReport report = ReadListening(path, maxSide, &picture);
    if (report.fault != PictureFault::None) {
        // The caller only learns that the load failed; the user learns why,
        // once, however often the same file is tried.
        LogLineOnce("%s: %s", path, report.reason);
        return report.fault == PictureFault::OutOfMemory ? E_OUTOFMEMORY : D3DXERR_INVALIDDATA;
    }

    // Powers of two, as D3DX sizes by default.
    const UINT width = NextPowerOfTwo(picture.width);
    const UINT height = NextPowerOfTwo(picture.height);
    UINT levels = 1;
    while ((std::max(width, height) >> (levels - 1)) > 1) {
        ++levels;
    }

    IDirect3DTexture9* created = nullptr;
    HRESULT result =
        device->CreateTexture(width, height, levels, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &created, nullptr);
    if (result < 0) {
        return result;
    }
    try {
        // A picture whose sides are already powers of two resamples to itself.
        const Image level = picture.width == width && picture.height == height
                                ? Image{width, height, std::move(picture.pixels)}
                                : Resample(picture, width, height);
        picture = Picture{};
        // The device is ours: its textures are the stand-in's own.
        static_cast<D3D9Texture*>(created)->SetPicture(level.pixels.data());
    } catch (const std::bad_alloc&) {
        created->Release();
        return E_OUTOFMEMORY;
    }
    *texture = created;
    return D3D_OK;
}
