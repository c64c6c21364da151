// Shared pieces of the Direct3D tests: the 128 x 128 device they draw with and
// textures filled from a list of texels.
#pragma once

#include <vector>

#include "device_test.h"
#include "platform/win32/debug_log.h"

inline constexpr UINT kSize = 128;

// Texel of an A8R8G8B8 texture filled from `texels` (rows top first).
IDirect3DTexture9* MakeTexture(IDirect3DDevice9* device, UINT width, UINT height, const std::vector<D3DCOLOR>& texels);
