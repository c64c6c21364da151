/*
 * Turns a GDI font into a texture atlas and draws strings with it. CreateDeviceObjects sizes and
 * creates a managed texture, and RasteriseGlyphs draws characters 32 to 126 into a GDI bitmap,
 * copies their coverage into the texture's alpha and records each character's texture rectangle in
 * glyphs. AcquireVolatileObjects then makes the dynamic vertex buffer and two state blocks, which
 * ReleaseVolatileObjects drops; DestroyDeviceObjects drops the texture. DrawString needs both
 * steps done, and writes a quad per character into the buffer in batches, between saving and
 * restoring device state.
 */
#include "framework/texture_font.h"

#include "platform/gdi/wingdi.h"
#include "platform/win32/windows.h"

#include <cmath>
#include <cstring>

namespace {

// Six vertices per character; a batch is drawn before it would pass 300.
constexpr DWORD batchVertexLimit = 294;

// Bytes of the character that starts with lead in the process code page, so
// that a cut face name never ends inside a character.
size_t CharacterBytes(BYTE lead)
{
    // In code page 932 (Shift JIS), bytes 0x81–0x9F and 0xE0–0xFC lead two-byte characters. Any
    // other code page is read by UTF-8 lead-byte ranges, so 0xC3 counts 2, 0xE2 counts 3 and 0xF0
    // counts 4.
    if (GetACP() == 932)
        return (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

template <typename T>
void ReleaseAndClear(T*& object)
{
    // Clearing after Release makes a second call a no-op, which the destructor relies on when the
    // release methods have already run.
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

}  // namespace

TextureFont::TextureFont(const char* name, DWORD height, DWORD flags) : pointHeight(height), fontFlags(flags)
{
    size_t nameLength = name != nullptr ? std::strlen(name) : 0;
    size_t length = 0;
    // Advances one whole character at a time. It stops before a character that would pass 79
    // bytes, which leaves room for the terminating zero, or that runs past the string's end. For
    // example, 78 ASCII bytes followed by a two-byte character keeps 78.
    while (length < nameLength) {
        size_t next = length + CharacterBytes(static_cast<BYTE>(name[length]));
        if (next > sizeof(faceName) - 1 || next > nameLength)
            break;
        length = next;
    }
    std::memset(faceName, 0, sizeof(faceName));
    if (length > 0)
        std::memcpy(faceName, name, length);
}

TextureFont::~TextureFont()
{
    ReleaseVolatileObjects();
    DestroyDeviceObjects();
}

HRESULT TextureFont::CreateDeviceObjects(IDirect3DDevice9* device)
{
    fontDevice = device;
    textScale = 1.0f;

    // The texture edge is picked from the point height: 12 gives 256, 20 gives 512, 40 gives 1024
    // and 72 gives 2048.
    DWORD size = pointHeight > 60 ? 2048 : pointHeight > 30 ? 1024 : pointHeight > 15 ? 512 : 256;
    textureWidth = textureHeight = size;
    D3DCAPS9 deviceCaps{};
    fontDevice->GetDeviceCaps(&deviceCaps);
    // If the device cannot hold that edge, the texture shrinks to the maximum and textScale
    // records the ratio; 2048 on a 1024 device gives 0.5. RasteriseGlyphs draws smaller by this
    // ratio and DrawString divides it back out.
    if (deviceCaps.MaxTextureWidth < size) {
        textScale = static_cast<float>(deviceCaps.MaxTextureWidth) / static_cast<float>(size);
        textureWidth = textureHeight = deviceCaps.MaxTextureWidth;
    }

    HRESULT hr = fontDevice->CreateTexture(textureWidth, textureHeight, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED,
                                           &texture, nullptr);
    if (FAILED(hr))
        return hr;
    return RasteriseGlyphs();
}

HRESULT TextureFont::RasteriseGlyphs()
{
    HDC context = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(textureWidth);
    // A negative height makes the DIB top-down, so pixel row 0 matches texture row 0 in the copy
    // below.
    info.bmiHeader.biHeight = -static_cast<LONG>(textureHeight);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    DWORD* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(context, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&pixels), nullptr, 0);
    SetMapMode(context, MM_TEXT);

    // A negative height asks GDI for a character height in pixels: 12 points at 96 dpi and scale 1
    // gives MulDiv(12, 96, 72) = 16.
    int height =
        -MulDiv(static_cast<int>(pointHeight), static_cast<int>(GetDeviceCaps(context, LOGPIXELSY) * textScale), 72);
    HFONT font = CreateFontA(height, 0, 0, 0, (fontFlags & FONT_BOLD) ? FW_BOLD : FW_NORMAL,
                             (fontFlags & FONT_ITALIC) ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, faceName);
    if (font == nullptr || bitmap == nullptr || pixels == nullptr) {
        if (font != nullptr)
            DeleteObject(font);
        if (bitmap != nullptr)
            DeleteObject(bitmap);
        DeleteDC(context);
        return E_FAIL;
    }

    HGDIOBJ oldBitmap = SelectObject(context, bitmap);
    HGDIOBJ oldFont = SelectObject(context, font);
    SetTextColor(context, RGB(255, 255, 255));
    SetBkColor(context, 0x00000000);
    SetTextAlign(context, TA_TOP);

    SIZE extent;
    GetTextExtentPoint32A(context, " ", 1, &extent);
    // The padding around each glyph is 30% of the line height, rounded up: a 16-pixel line gives
    // ceil(4.8) = 5.
    spacing = static_cast<DWORD>(std::ceil(extent.cy * 0.3f));

    DWORD x = spacing;
    DWORD y = 0;
    for (int c = 32; c < 127; ++c) {
        char character = static_cast<char>(c);
        GetTextExtentPoint32A(context, &character, 1, &extent);
        // A character whose padded box would pass the right edge starts a new row, one pixel below
        // the previous line.
        if (x + extent.cx + spacing > textureWidth) {
            x = spacing;
            y += extent.cy + 1;
        }
        ExtTextOutA(context, static_cast<int>(x), static_cast<int>(y), ETO_OPAQUE, nullptr, &character, 1, nullptr);
        float* glyph = glyphs[c - 32];
        // The stored rectangle is the ink box widened by spacing on each side, as fractions of the
        // texture size.
        glyph[0] = static_cast<float>(x - spacing) / textureWidth;
        glyph[1] = static_cast<float>(y) / textureHeight;
        glyph[2] = static_cast<float>(x + extent.cx + spacing) / textureWidth;
        glyph[3] = static_cast<float>(y + extent.cy) / textureHeight;
        x += extent.cx + 2 * spacing;
    }

    D3DLOCKED_RECT locked;
    HRESULT hr = texture->LockRect(0, &locked, nullptr, 0);
    if (SUCCEEDED(hr)) {
        auto* row = static_cast<BYTE*>(locked.pBits);
        for (DWORD ty = 0; ty < textureHeight; ++ty) {
            auto* texels = reinterpret_cast<WORD*>(row);
            for (DWORD tx = 0; tx < textureWidth; ++tx) {
                // Text is white on black, so the low (blue) byte holds the coverage. Its top four
                // bits become the alpha nibble, with the colour bits all set: 0xB7 becomes 0xBFFF,
                // and zero coverage stays fully transparent black.
                BYTE alpha = static_cast<BYTE>((pixels[textureWidth * ty + tx] & 0xFF) >> 4);
                texels[tx] = alpha > 0 ? static_cast<WORD>((alpha << 12) | 0x0FFF) : 0;
            }
            row += locked.Pitch;
        }
        texture->UnlockRect(0);
    }

    SelectObject(context, oldBitmap);
    SelectObject(context, oldFont);
    DeleteObject(bitmap);
    DeleteObject(font);
    DeleteDC(context);
    return hr;
}

HRESULT TextureFont::AcquireVolatileObjects()
{
    HRESULT hr = fontDevice->CreateVertexBuffer(fontVertexBufferBytes, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0,
                                                D3DPOOL_DEFAULT, &vertexBuffer, nullptr);
    if (FAILED(hr))
        return hr;
    // Both blocks record the same font states. DrawString's Capture later overwrites savedState's
    // values with the device's current ones, while drawState keeps the font values. The recorded
    // SetTexture needs the texture from CreateDeviceObjects.
    for (IDirect3DStateBlock9** block : {&savedState, &drawState}) {
        fontDevice->BeginStateBlock();
        RecordDrawStates();
        fontDevice->EndStateBlock(block);
    }
    return S_OK;
}

void TextureFont::RecordDrawStates()
{
    IDirect3DDevice9* d = fontDevice;
    d->SetTexture(0, texture);
    d->SetRenderState(D3DRS_ZENABLE, (fontFlags & FONT_ZENABLE) ? TRUE : FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    d->SetRenderState(D3DRS_ALPHAREF, 0x08);
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    d->SetRenderState(D3DRS_CLIPPING, TRUE);
    d->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    d->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    d->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_FOGENABLE, FALSE);
    d->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN |
                                                  D3DCOLORWRITEENABLE_BLUE | D3DCOLORWRITEENABLE_ALPHA);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
}

HRESULT TextureFont::ReleaseVolatileObjects()
{
    ReleaseAndClear(vertexBuffer);
    ReleaseAndClear(savedState);
    ReleaseAndClear(drawState);
    return S_OK;
}

HRESULT TextureFont::DestroyDeviceObjects()
{
    ReleaseAndClear(texture);
    fontDevice = nullptr;
    return S_OK;
}

HRESULT TextureFont::DrawString(float x, float y, DWORD colour, const char* text)
{
    if (fontDevice == nullptr)
        return E_FAIL;
    // Without the volatile objects (between a release and the next acquire)
    // there is nothing to draw with.
    if (vertexBuffer == nullptr || savedState == nullptr || drawState == nullptr || text == nullptr)
        return E_FAIL;

    // Capture stores the caller's current values of the recorded states, so the Apply at the end
    // can restore them.
    savedState->Capture();
    drawState->Apply();
    fontDevice->SetFVF(FONTVERTEX_FVF);
    fontDevice->SetPixelShader(nullptr);
    fontDevice->SetStreamSource(0, vertexBuffer, 0, sizeof(FontVertex));

    // Moving left by the padding puts the first glyph's ink, not its padded box, at x.
    x -= static_cast<float>(spacing);
    float startX = x;

    FontVertex* vertices = nullptr;
    vertexBuffer->Lock(0, 0, reinterpret_cast<void**>(&vertices), D3DLOCK_DISCARD);
    DWORD triangles = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        // Through signed char, bytes 0x80 and above become negative and are skipped by the range
        // check.
        int c = static_cast<signed char>(*p);
        // A newline resets x and moves down by the space glyph's height in texels. The newline
        // itself is then skipped, being below 32.
        if (c == '\n') {
            x = startX;
            y += (glyphs[0][3] - glyphs[0][1]) * textureHeight;
        }
        if (c - 32 < 0 || c - 32 >= 96)
            continue;

        const float* glyph = glyphs[c - 32];
        float left = glyph[0], top = glyph[1], right = glyph[2], bottom = glyph[3];
        // Sizes are in screen pixels: the texture fraction times the texture size gives texels,
        // and dividing by textScale undoes any shrinking.
        float w = (right - left) * textureWidth / textScale;
        float h = (bottom - top) * textureHeight / textScale;

        if (c != ' ' && vertices != nullptr) {
            // The -0.5 shift lines texel centres up with pixel centres for pre-transformed
            // vertices.
            const FontVertex quad[6] = {
                {x - 0.5f, y + h - 0.5f, 0.9f, 1.0f, colour, left, bottom},
                {x - 0.5f, y - 0.5f, 0.9f, 1.0f, colour, left, top},
                {x + w - 0.5f, y + h - 0.5f, 0.9f, 1.0f, colour, right, bottom},
                {x + w - 0.5f, y - 0.5f, 0.9f, 1.0f, colour, right, top},
                {x + w - 0.5f, y + h - 0.5f, 0.9f, 1.0f, colour, right, bottom},
                {x - 0.5f, y - 0.5f, 0.9f, 1.0f, colour, left, top},
            };
            std::memcpy(vertices, quad, sizeof(quad));
            vertices += 6;
            triangles += 2;
            // Flushes when the batch reaches 100 triangles: 98 * 3 = 294 does not pass the limit,
            // but 100 * 3 = 300 does. That is 50 characters, or 8400 bytes of 28-byte vertices.
            if (triangles * 3 > batchVertexLimit) {
                vertexBuffer->Unlock();
                fontDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
                vertices = nullptr;
                vertexBuffer->Lock(0, 0, reinterpret_cast<void**>(&vertices), D3DLOCK_DISCARD);
                triangles = 0;
            }
        }
        // w spans the glyph plus both paddings, so subtracting two paddings advances by the ink
        // width alone. A 10-pixel glyph with spacing 5 has w = 20 and advances 10.
        x += w - 2 * static_cast<float>(spacing);
    }
    vertexBuffer->Unlock();
    if (triangles > 0)
        fontDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);

    savedState->Apply();
    return S_OK;
}
