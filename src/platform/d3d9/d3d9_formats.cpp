/*
 * Answers which Direct3D formats the layer can use for textures, render targets and depth
 * surfaces, and gives texel sizes and mip chain lengths.
 */
#include "platform/d3d9/d3d9_formats.h"

bool IsTextureFormat(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_A4R4G4B4;
}

bool IsRenderTargetFormat(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

bool IsDepthStencilFormat(D3DFORMAT format)
{
    return format == D3DFMT_D16 || format == D3DFMT_D24X8 || format == D3DFMT_D24S8;
}

UINT BytesPerTexel(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_A4R4G4B4:
        return 2;
    default:
        return 0;
    }
}

UINT FullMipChainLength(UINT width, UINT height)
{
    UINT levels = 1;
    // Each side halves down to 1: 8 x 2 goes 4 x 1, 2 x 1, 1 x 1, giving 4 levels.
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++levels;
    }
    return levels;
}
