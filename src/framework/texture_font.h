// Single-line ASCII text drawn through the device: the printable characters
// of a system font are rasterised once per device into one texture, and each
// string becomes two textured triangles per character of pre-transformed
// vertices, drawn with a fixed state set that is undone afterwards.
#pragma once

#include "platform/d3d9/d3d9.h"

constexpr DWORD FONT_BOLD = 0x0001;
constexpr DWORD FONT_ITALIC = 0x0002;
constexpr DWORD FONT_ZENABLE = 0x0004;

// Vertex of the text: position with rhw, colour, texture coordinates.
struct FontVertex {
    float x, y, z, rhw;
    DWORD colour;
    float u, v;
};
constexpr DWORD FONTVERTEX_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// 50 characters of six vertices each.
constexpr UINT fontVertexBufferBytes = 9600;

class TextureFont {
public:
    TextureFont(const char* faceName, DWORD pointHeight, DWORD flags = 0);
    ~TextureFont();
    TextureFont(const TextureFont&) = delete;
    TextureFont& operator=(const TextureFont&) = delete;

    HRESULT CreateDeviceObjects(IDirect3DDevice9* device);
    HRESULT AcquireVolatileObjects();
    HRESULT ReleaseVolatileObjects();
    HRESULT DestroyDeviceObjects();

    // x, y: top left of the first glyph in back-buffer pixels.
    HRESULT DrawString(float x, float y, DWORD colour, const char* text);

    char faceName[80];
    DWORD pointHeight;
    DWORD fontFlags;
    IDirect3DDevice9* fontDevice = nullptr;
    IDirect3DTexture9* texture = nullptr;
    IDirect3DVertexBuffer9* vertexBuffer = nullptr;
    DWORD textureWidth = 0;
    DWORD textureHeight = 0;
    float textScale = 1.0f;
    float glyphs[96][4] = {};
    DWORD spacing = 0;
    IDirect3DStateBlock9* savedState = nullptr;
    IDirect3DStateBlock9* drawState = nullptr;

private:
    HRESULT RasteriseGlyphs();
    void RecordDrawStates();
};
