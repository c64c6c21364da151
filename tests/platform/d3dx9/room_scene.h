// The program's room for the drawing tests: six JPEG walls loaded through
// D3DXCreateTextureFromFileA, for the program's own BuildWallQuads, DrawRoom
// and RenderEnvironmentMap to draw.
#pragma once

#include <array>
#include <functional>

#include <gtest/gtest.h>

#include "platform/d3dx9/d3dx9.h"
#include "platform/d3dx9/jpeg_files.h"
#include "render/room.h"

enum Wall { North, South, East, West, Floor, Ceiling };

// The program's six quads for a room `size` long.
inline std::array<WallQuad, 6> RoomQuads(float size)
{
    std::array<WallQuad, 6> quads{};
    BuildWallQuads(size, quads.data());
    return quads;
}

// Six wall textures from pictures written as JPEG files, released with the object.
class RoomPictures {
public:
    using Picture = std::function<uint32_t(unsigned u, unsigned v)>;  // 0xRRGGBB on a 64 x 64 grid

    RoomPictures(IDirect3DDevice9* device, const std::array<Picture, 6>& pictures)
    {
        for (int wall = 0; wall < 6; ++wall) {
            const auto path = folder / ("wall" + std::to_string(wall) + ".jpg");
            WriteFile(path, EncodeJpeg(64, 64, pictures[wall]));
            EXPECT_EQ(D3DXCreateTextureFromFileA(device, path.c_str(), &textures[wall]), D3D_OK) << path;
        }
    }
    ~RoomPictures()
    {
        for (IDirect3DTexture9* texture : textures) {
            if (texture != nullptr) {
                texture->Release();
            }
        }
    }
    RoomPictures(const RoomPictures&) = delete;
    RoomPictures& operator=(const RoomPictures&) = delete;

    std::array<IDirect3DTexture9*, 6> textures{};

private:
    TempFolder folder;
};

inline RoomPictures::Picture Flat(uint32_t colour)
{
    return [colour](unsigned, unsigned) { return colour; };
}

inline RoomPictures::Picture LeftRight(uint32_t left, uint32_t right)
{
    return [=](unsigned u, unsigned) { return u < 32 ? left : right; };
}

inline RoomPictures::Picture TopBottom(uint32_t top, uint32_t bottom)
{
    return [=](unsigned, unsigned v) { return v < 32 ? top : bottom; };
}
