// The only caller of OpenGL in the layer. One backend per device owns the
// device's context and remembers the GL state it last set, so that flushing
// unchanged Direct3D state costs no GL call. Every target is drawn with
// Direct3D's top row as row 0, except the window's own framebuffer, whose
// rows run bottom first: there the picture is drawn the right way up, and a
// back buffer drawn into it is presented without a copy.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/fixed_function_shader.h"
#include "platform/d3d9/gl_surface.h"

// What the layer learns from the OpenGL driver.
struct DriverInfo {
    std::string vendor;
    std::string renderer;
    std::string version;
    UINT maxTextureSize = 0;
    bool softwareRasteriser = false;  // llvmpipe, softpipe, swrast
    bool usable = false;              // OpenGL 3.3 core with depth 0..1 clip control
};

// A colour or depth attachment: a renderbuffer, a 2D texture level, a cube
// face level, or the window's own colour or depth buffer.
struct GlTarget {
    enum class Kind : uint8_t { None, Renderbuffer, Texture2D, CubeFace, Window };
    Kind kind = Kind::None;
    unsigned name = 0;
    unsigned face = 0;
    unsigned level = 0;
    bool hasStencil = false;

    bool operator==(const GlTarget&) const = default;
};

// Rasteriser and output-merger state, in Direct3D terms.
struct OutputState {
    bool depthTest = false;
    DWORD depthFunc = D3DCMP_LESSEQUAL;
    bool depthWrite = true;
    DWORD cullMode = D3DCULL_CCW;
    DWORD fillMode = D3DFILL_SOLID;
    bool blend = false;
    DWORD srcBlend = D3DBLEND_ONE;
    DWORD destBlend = D3DBLEND_ZERO;
    DWORD blendOp = D3DBLENDOP_ADD;
    DWORD colourWriteMask = 0xF;

    bool operator==(const OutputState&) const = default;
};

struct SamplerSettings {
    DWORD addressU = D3DTADDRESS_WRAP;
    DWORD addressV = D3DTADDRESS_WRAP;
    DWORD addressW = D3DTADDRESS_WRAP;
    DWORD magFilter = D3DTEXF_POINT;
    DWORD minFilter = D3DTEXF_POINT;
    DWORD mipFilter = D3DTEXF_NONE;
    D3DCOLOR borderColour = 0;

    bool operator==(const SamplerSettings&) const = default;
};

// What GL holds now, as the backend last set it, so that flushing an unchanged
// state costs no call. An empty part is one GL may hold anything in (never set,
// or changed behind the cache's back): the next flush sets it whole.
struct GlStateCache {
    bool windowBound = false;  // the window's framebuffer, else the backend's own
    GlTarget colourTarget;     // the backend framebuffer's attachments
    GlTarget depthTarget;
    std::optional<D3DVIEWPORT9> viewport;
    std::optional<OutputState> output;
    std::optional<SamplerSettings> sampler;
    std::optional<std::pair<TextureKind, unsigned>> texture;
    unsigned program = 0;
    std::optional<FixedFunctionConstants> constants;
    std::optional<std::pair<VertexLayout, UINT>> layout;  // and its stride
};

class GlBackend {
public:
    // Opens a hidden window and context once to learn what the driver offers.
    static DriverInfo ProbeDriver();
    // A backend with a new context on `surface`, which outlives it; null when
    // no usable context can be made.
    static std::unique_ptr<GlBackend> Create(GlSurface& surface);
    ~GlBackend();
    GlBackend(const GlBackend&) = delete;
    GlBackend& operator=(const GlBackend&) = delete;

    void MakeCurrent();
    // False when the driver does not honour the interval (the caller paces itself).
    bool SetSwapInterval(int interval);

    // 0 when the driver runs out of memory for it. Only the first
    // `definedLevels` levels take memory now; an upload defines the others.
    unsigned CreateTexture(TextureKind kind, D3DFORMAT format, UINT width, UINT height, UINT levels,
                           UINT definedLevels);
    void UploadTextureLevel(TextureKind kind, unsigned name, unsigned face, UINT level, D3DFORMAT format, UINT width,
                            UINT height, const void* texels);
    // Level `level` of a 2D texture as the driver holds it, into `texels`.
    void ReadTextureLevel(unsigned name, UINT level, D3DFORMAT format, void* texels);
    void DeleteTexture(unsigned name);
    unsigned CreateRenderbuffer(D3DFORMAT format, UINT width, UINT height);
    void DeleteRenderbuffer(unsigned name);

    // True when the window's drawable is `width` x `height` and its depth
    // buffer holds at least what `depthFormat` asks for (D3DFMT_UNKNOWN: none).
    bool WindowFits(UINT width, UINT height, D3DFORMAT depthFormat);
    // Window targets go with window targets only: both, or one and None.
    void SetTargets(const GlTarget& colour, const GlTarget& depth);
    void SetViewport(const D3DVIEWPORT9& requested);
    // Clears `rect` (target coordinates, top row 0) of the current targets.
    void Clear(DWORD flags, D3DCOLOR colour, float z, DWORD stencil, const RECT& rect);
    void SetOutputState(const OutputState& state);
    void SetTexture(TextureKind kind, unsigned name);
    void SetSampler(const SamplerSettings& sampler);
    // The texture's largest level that draws sample (GL_TEXTURE_BASE_LEVEL).
    void SetFirstSampledLevel(TextureKind kind, unsigned name, UINT level);
    // False when the generated program does not compile or link.
    bool UseProgram(const FixedFunctionKey& key);
    void SetConstants(const FixedFunctionConstants& requested);
    // Draws `glVertexCount` vertices (or indices) of `primitive` from memory.
    void Draw(D3DPRIMITIVETYPE primitive, UINT glVertexCount, const VertexLayout& vertexLayout, UINT stride,
              const void* vertices, UINT vertexBytes, const void* indices, bool index32);

    // Reads `rect` of a colour target as D3DCOLOR values, top row first.
    void ReadPixels(const GlTarget& colour, const RECT& rect, D3DCOLOR* out);
    // A depth renderbuffer laid out as the window's depth buffer, so that it can be copied.
    unsigned CreateWindowDepthRenderbuffer(UINT width, UINT height);
    // Copies the window's picture and depth into window-sized targets, top row first.
    void CopyWindowTo(const GlTarget& colour, const GlTarget& depth, UINT width, UINT height);
    // Shows the back buffer in the window, scaled to the window's drawable size.
    void PresentToWindow(const GlTarget& backBuffer, UINT width, UINT height);

    // OpenGL calls made by every backend of the process.
    static uint64_t CallCount();

private:
    GlBackend() = default;
    bool OutOfMemoryReported();
    bool Initialise();
    unsigned CompileProgram(const FixedFunctionKey& key);
    void Attach(unsigned framebuffer, unsigned attachment, const GlTarget& target);
    void BindWindow(bool toWindow);
    // Binds `name` for work outside a draw, which leaves the draw's binding unknown.
    void BindTextureAside(unsigned target, unsigned name);

    GlSurface* surface = nullptr;
    void* context = nullptr;
    unsigned vertexArray = 0;
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    unsigned uniformBuffer = 0;
    unsigned drawFramebuffer = 0;
    unsigned readFramebuffer = 0;
    unsigned samplerName = 0;
    std::map<FixedFunctionKey, unsigned> programs;

    int windowDepthBits = 0;
    int windowStencilBits = 0;
    UINT windowHeight = 0;

    GlStateCache held;
};
