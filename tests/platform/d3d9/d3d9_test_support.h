// Shared pieces of the Direct3D tests: the 128 x 128 device they draw with and
// textures filled from a list of texels.
#pragma once

#include <vector>

#include "device_test.h"
#include "platform/win32/debug_log.h"

inline constexpr UINT kSize = 128;

inline constexpr D3DCOLOR kRed = 0xFFFF0000;
inline constexpr D3DCOLOR kGreen = 0xFF00FF00;
inline constexpr D3DCOLOR kBlue = 0xFF0000FF;
inline constexpr D3DCOLOR kWhite = 0xFFFFFFFF;
inline constexpr D3DCOLOR kBlack = 0xFF000000;

struct ColourVertex {
    float x, y, z;
    D3DCOLOR diffuse;
};
inline constexpr DWORD kColourFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// Position, normal and one texture coordinate: the creature's and the room's layout.
inline constexpr DWORD kSheetFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// Texel of an A8R8G8B8 texture filled from `texels` (rows top first).
IDirect3DTexture9* MakeTexture(IDirect3DDevice9* device, UINT width, UINT height, const std::vector<D3DCOLOR>& texels);
