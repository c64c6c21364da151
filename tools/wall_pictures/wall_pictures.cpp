// Writes the six pictures of the default room (walls, floor, ceiling) as JPEG
// files into the folder given on the command line. The pictures are generated,
// never stored, and always come out the same.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "jpeg_writer.h"
#include "room_scenery.h"

namespace {

struct Picture {
    const char* file;
    RoomSurface surface;
    int width, height;
};

// Every picture has the same number of pixels per unit of the room (about 4),
// so detail keeps its size from one surface to the next.
constexpr Picture kPictures[] = {
    {"kita.jpg", RoomSurface::North, 2048, 1024},   {"minami.jpg", RoomSurface::South, 2048, 1024},
    {"higashi.jpg", RoomSurface::East, 1024, 1024}, {"nishi.jpg", RoomSurface::West, 1024, 1024},
    {"yuka.jpg", RoomSurface::Floor, 2048, 1024},   {"tenjo.jpg", RoomSurface::Ceiling, 2048, 1024},
};

// A byte with a little noise added first, so smooth gradients do not break
// into bands of equal bytes.
uint8_t Dithered(float value, int x, int y, int channel)
{
    const float noise = Hash(x, y, uint32_t(channel)) - Hash(x, y, uint32_t(channel) + 3);
    return uint8_t(std::clamp(value * 255 + noise, 0.0f, 255.0f) + 0.5f);
}

bool WritePicture(const RoomScenery& scenery, const Picture& picture, const std::string& path)
{
    std::vector<uint8_t> rgb(size_t(picture.width) * size_t(picture.height) * 3);
    for (int y = 0; y < picture.height; ++y) {
        const float v = (float(y) + 0.5f) / float(picture.height);
        uint8_t* row = rgb.data() + size_t(y) * size_t(picture.width) * 3;
        for (int x = 0; x < picture.width; ++x) {
            const Rgb c = scenery.Colour(picture.surface, (float(x) + 0.5f) / float(picture.width), v);
            row[size_t(x) * 3] = Dithered(c.r, x, y, 0);
            row[size_t(x) * 3 + 1] = Dithered(c.g, x, y, 1);
            row[size_t(x) * 3 + 2] = Dithered(c.b, x, y, 2);
        }
    }
    // Telephoto shots magnify the pictures several times: blocks must not show.
    return WriteJpeg(path, picture.width, picture.height, rgb, 94);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const RoomScenery scenery;
    for (const Picture& picture : kPictures)
        if (!WritePicture(scenery, picture, folder + picture.file)) {
            std::fprintf(stderr, "wall_pictures: cannot write %s%s\n", folder.c_str(), picture.file);
            return 1;
        }
    return 0;
}
