// What the layer knows about each Direct3D format: which ones it can hold in
// a texture, a render target or a depth surface, and their texel sizes.
#pragma once

#include "platform/d3d9/d3d9.h"

// Formats a texture can be created and locked in.
bool IsTextureFormat(D3DFORMAT format);
// Formats that can be rendered into (back buffers, render-target textures).
bool IsRenderTargetFormat(D3DFORMAT format);
// Depth-stencil surface formats.
bool IsDepthStencilFormat(D3DFORMAT format);
// Bytes per texel of a texture format; 0 for any other format.
UINT BytesPerTexel(D3DFORMAT format);
// Number of levels of a full mip chain down to 1 x 1.
UINT FullMipChainLength(UINT width, UINT height);
