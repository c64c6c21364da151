// Every OpenGL call of the layer, in one file on purpose: the state cache
// stays right only while no GL call happens where it cannot see.
#include "platform/d3d9/gl_backend.h"

#include "platform/win32/debug_log.h"
#include "platform/win32/loaded_libraries.h"
#include "platform/win32/lost_display.h"
#include "platform/win32/sdl_x_error_trap.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Read only as a running total by CallCount, so relaxed ordering is enough: no other memory is
// published through this counter.
std::atomic<uint64_t> glCalls{0};

// Every OpenGL call goes through here so that a frame's cost can be counted.
#define GL(call) (glCalls.fetch_add(1, std::memory_order_relaxed), gl##call)

// SDL reads these attributes when it creates a context, so they must be set before the window and
// context are made: a 3.3 core profile, the version that Create and ProbeDriver then check with
// epoxy_gl_version() >= 33.
void SetContextAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
}

// epoxy reports the version times ten, so 45 means 4.5, where glClipControl is core. Below that
// the ARB extension has to be present. Initialise calls ClipControl without checking again, so
// Create must pass this test first.
bool HasClipControl()
{
    return epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
}

struct TexelFormat {
    GLenum internalFormat;
    GLenum format;
    GLenum type;
};

// D3D's A8R8G8B8 is a 32-bit word with alpha in the top byte. GL_BGRA with 8_8_8_8_REV reads the
// same word, so locked memory uploads and reads back unchanged. X8R8G8B8 goes to an RGB8 store,
// which drops the unused byte. Any format not listed is read with the 32-bit A8R8G8B8 layout.
TexelFormat TexelFormatOf(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    case D3DFMT_X8R8G8B8:
        return {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    case D3DFMT_A4R4G4B4:
        return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    default:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    }
}

// Depth formats map to sized depth stores, and D24S8 maps to the combined depth-stencil format,
// which SetTargets attaches at GL_DEPTH_STENCIL_ATTACHMENT. Every other format becomes a colour
// store.
GLenum RenderbufferFormatOf(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_D16:
        return GL_DEPTH_COMPONENT16;
    case D3DFMT_D24X8:
        return GL_DEPTH_COMPONENT24;
    case D3DFMT_D24S8:
        return GL_DEPTH24_STENCIL8;
    case D3DFMT_X8R8G8B8:
        return GL_RGB8;
    default:
        return GL_RGBA8;
    }
}

// D3DCMP_ALWAYS and any unknown value both reach the default, so an unrecognised function never
// rejects fragments.
GLenum CompareOf(DWORD func)
{
    switch (func) {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

// D3DBLEND_ONE and the two BOTH* modes fall to GL_ONE here. SetOutputState replaces both factors
// for the BOTH* modes.
GLenum BlendFactorOf(DWORD blend)
{
    switch (blend) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

GLenum BlendOpOf(DWORD op)
{
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// MIRRORONCE is given the same clamp-to-edge wrap as CLAMP. The default covers WRAP and unknown
// values.
GLenum AddressOf(DWORD address)
{
    switch (address) {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE:
        return GL_CLAMP_TO_EDGE;
    default:
        return GL_REPEAT;
    }
}

// Anisotropic and any other value above LINEAR count as linear. For example, min LINEAR with mip
// POINT gives GL_LINEAR_MIPMAP_NEAREST (one level, filtered), and mip LINEAR or higher blends two
// levels.
GLenum MinFilterOf(DWORD minFilter, DWORD mipFilter)
{
    const bool linear = minFilter >= D3DTEXF_LINEAR;
    switch (mipFilter) {
    case D3DTEXF_NONE:
        return linear ? GL_LINEAR : GL_NEAREST;
    case D3DTEXF_POINT:
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    default:
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
}

// D3DPT_TRIANGLELIST and any unknown value both draw as separate triangles.
GLenum PrimitiveOf(D3DPRIMITIVETYPE primitive)
{
    switch (primitive) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

// None also maps to GL_TEXTURE_2D. SetTexture is the only caller that avoids binding for None.
GLenum TextureTargetOf(TextureKind kind)
{
    return kind == TextureKind::Cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
}

// Returns 0 on a failed compile, after logging at most 1023 characters of the info log and
// deleting the shader. CompileProgram treats 0 as failure.
GLuint CompileShader(GLenum type, const std::string& source)
{
    const GLuint shader = GL(CreateShader(type));
    const char* text = source.c_str();
    GL(ShaderSource(shader, 1, &text, nullptr));
    GL(CompileShader(shader));
    GLint ok = GL_FALSE;
    GL(GetShaderiv(shader, GL_COMPILE_STATUS, &ok));
    if (!ok) {
        char log[1024] = {};
        GL(GetShaderInfoLog(shader, sizeof(log), nullptr, log));
        LogLine(LogLevel::Always, "fixed-function shader does not compile: %s", log);
        GL(DeleteShader(shader));
        return 0;
    }
    return shader;
}

}  // namespace

uint64_t GlBackend::CallCount()
{
    return glCalls.load(std::memory_order_relaxed);
}

// Creates a throwaway hidden 16x16 window and context only to read the driver's strings and
// limits, then restores whatever context was current before. When no window can be made, info
// comes back as default-constructed.
DriverInfo GlBackend::ProbeDriver()
{
    DriverInfo info;
    // SDL_GL_CreateContext makes the new context current, so the caller's window and context are
    // saved first and made current again at the end.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    SetContextAttributes();
    // The first GL window loads the driver, which may fail to make a context.
    SdlXErrorTrap trap;
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        EndProcessIfDisplayLost();
        return info;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    // An X error trapped during creation means the context is unreliable even if SDL returned one,
    // so it is discarded and handled like a failed creation.
    if (trap.Failed(window) && context) {
        SDL_GL_DeleteContext(context);
        context = nullptr;
    }
    if (context) {
        // Mesa leaves allocations behind when its driver is unloaded at exit.
        KeepLoadedLibrariesMapped();
        info.vendor = reinterpret_cast<const char*>(GL(GetString(GL_VENDOR)));
        info.renderer = reinterpret_cast<const char*>(GL(GetString(GL_RENDERER)));
        info.version = reinterpret_cast<const char*>(GL(GetString(GL_VERSION)));
        GLint size = 0;
        GL(GetIntegerv(GL_MAX_TEXTURE_SIZE, &size));
        info.maxTextureSize = static_cast<UINT>(size);
        // A software rasteriser is recognised only by one of these names appearing as a substring
        // of the renderer string.
        for (const char* name : {"llvmpipe", "softpipe", "swrast"})
            info.softwareRasteriser |= info.renderer.find(name) != std::string::npos;
        // The same two tests that Create applies, so a probe that says usable matches what Create
        // will accept.
        info.usable = epoxy_gl_version() >= 33 && HasClipControl();
        SDL_GL_DeleteContext(context);
    } else {
        EndProcessIfDisplayLost();
    }
    SDL_DestroyWindow(window);
    // Only restored when a context was current before. Otherwise the throwaway context, already
    // deleted, is left as it is.
    if (previousContext)
        SDL_GL_MakeCurrent(previousWindow, previousContext);
    return info;
}

// The checks after CreateContext match ProbeDriver's usable test. On failure the unique_ptr
// destroys the half-made backend, and the destructor deletes the context if one was created.
std::unique_ptr<GlBackend> GlBackend::Create(GlSurface& surface)
{
    std::unique_ptr<GlBackend> backend(new GlBackend());
    backend->surface = &surface;
    backend->context = surface.CreateContext();
    if (!backend->context || epoxy_gl_version() < 33 || !HasClipControl() || !backend->Initialise()) {
        EndProcessIfDisplayLost();
        return nullptr;
    }
    return backend;
}

// Sets up objects that stay bound for the backend's whole life. The VAO keeps the element buffer,
// the uniform buffer stays at binding point 0, the sampler stays on unit 0, and unit 0 stays
// active. Later methods assume these bindings and only re-specify data.
bool GlBackend::Initialise()
{
    // Direct3D's depth range: 0 at the near plane, 1 at the far plane.
    GL(ClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE));
    // Rows are tightly packed in both directions. For example, an A4R4G4B4 level 3 texels wide has
    // 6-byte rows, which the default alignment of 4 would misread.
    GL(PixelStorei(GL_UNPACK_ALIGNMENT, 1));
    GL(PixelStorei(GL_PACK_ALIGNMENT, 1));
    GL(GenVertexArrays(1, &vertexArray));
    GL(BindVertexArray(vertexArray));
    GL(GenBuffers(1, &vertexBuffer));
    GL(BindBuffer(GL_ARRAY_BUFFER, vertexBuffer));
    GL(GenBuffers(1, &indexBuffer));
    GL(BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer));
    GL(GenBuffers(1, &uniformBuffer));
    GL(BindBuffer(GL_UNIFORM_BUFFER, uniformBuffer));
    // Storage is allocated once at the struct's full size, so SetConstants can always replace it
    // whole with BufferSubData.
    GL(BufferData(GL_UNIFORM_BUFFER, sizeof(FixedFunctionConstants), nullptr, GL_DYNAMIC_DRAW));
    // Binding point 0 is the one CompileProgram assigns to each program's FixedFunction block.
    GL(BindBufferBase(GL_UNIFORM_BUFFER, 0, uniformBuffer));
    GL(GenFramebuffers(1, &drawFramebuffer));
    GL(GenFramebuffers(1, &readFramebuffer));
    // What the window's pixel format gives, for WindowFits.
    auto bits = [](GLenum attachment, GLenum size) {
        GLint type = GL_NONE;
        GL(GetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                               &type));
        GLint value = 0;
        if (type != GL_NONE)
            GL(GetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, size, &value));
        return static_cast<int>(value);
    };
    windowDepthBits = bits(GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE);
    windowStencilBits = bits(GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE);
    // From here drawFramebuffer is bound for both drawing and reading. This matches the
    // FrontFace(GL_CCW) set below, which BindWindow uses for offscreen targets.
    GL(BindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer));
    GL(GenSamplers(1, &samplerName));
    GL(BindSampler(0, samplerName));
    GL(ActiveTexture(GL_TEXTURE0));
    GL(FrontFace(GL_CCW));
    // Any error raised by the setup above fails Initialise, and Create then returns null.
    return GL(GetError()) == GL_NO_ERROR;
}

// GL objects belong to the context, so it is made current before deleting them. With no context
// there is nothing to delete.
GlBackend::~GlBackend()
{
    if (!context)
        return;
    MakeCurrent();
    for (const auto& [key, program] : programs)
        GL(DeleteProgram(program));
    GL(DeleteSamplers(1, &samplerName));
    GL(DeleteFramebuffers(1, &drawFramebuffer));
    GL(DeleteFramebuffers(1, &readFramebuffer));
    GL(DeleteBuffers(1, &uniformBuffer));
    GL(DeleteBuffers(1, &indexBuffer));
    GL(DeleteBuffers(1, &vertexBuffer));
    GL(DeleteVertexArrays(1, &vertexArray));
    surface->DeleteContext(context);
}

void GlBackend::MakeCurrent()
{
    surface->MakeCurrent(context);
}

bool GlBackend::SetSwapInterval(int interval)
{
    MakeCurrent();
    return surface->SetSwapInterval(interval);
}

// Takes every error the driver has queued; true when one of them was
// GL_OUT_OF_MEMORY.
bool GlBackend::OutOfMemoryReported()
{
    bool outOfMemory = false;
    // Drains the whole error queue, so later checks never see older errors. Errors other than
    // out-of-memory are dropped.
    for (GLenum error = GL(GetError()); error != GL_NO_ERROR; error = GL(GetError()))
        outOfMemory = outOfMemory || error == GL_OUT_OF_MEMORY;
    return outOfMemory;
}

// Defines storage without data for the first definedLevels levels and leaves the rest for
// UploadTextureLevel. Returns 0, with the texture deleted, when the driver reports running out of
// memory.
unsigned GlBackend::CreateTexture(TextureKind kind, D3DFORMAT format, UINT width, UINT height, UINT levels,
                                  UINT definedLevels)
{
    MakeCurrent();
    const TexelFormat f = TexelFormatOf(format);
    const GLenum target = TextureTargetOf(kind);
    GLuint name = 0;
    GL(GenTextures(1, &name));
    BindTextureAside(target, name);
    // Draws sample through the sampler object; the texture's own filter only
    // keeps Mesa from setting aside (and clearing) every level at once.
    if (definedLevels < levels)
        GL(TexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
    for (UINT level = 0; level < definedLevels; ++level) {
        // Each level halves the size, down to at least 1. For example, width 256 at level 3 gives
        // 32, and width 4 at level 3 gives 1, because 4 is not greater than 8.
        const GLsizei w = static_cast<GLsizei>(width > (1u << level) ? width >> level : 1);
        const GLsizei h = static_cast<GLsizei>(height > (1u << level) ? height >> level : 1);
        if (kind == TextureKind::Cube) {
            for (GLenum face = 0; face < 6; ++face)
                GL(TexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, static_cast<GLint>(level),
                              static_cast<GLint>(f.internalFormat), w, h, 0, f.format, f.type, nullptr));
        } else {
            GL(TexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(f.internalFormat), w, h, 0,
                          f.format, f.type, nullptr));
        }
    }
    // Limits the chain to the levels the caller asked for, so GL does not expect levels beyond
    // levels - 1.
    GL(TexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1)));
    if (OutOfMemoryReported()) {
        DeleteTexture(name);
        return 0;
    }
    return name;
}

void GlBackend::UploadTextureLevel(TextureKind kind, unsigned name, unsigned face, UINT level, D3DFORMAT format,
                                   UINT width, UINT height, const void* texels)
{
    MakeCurrent();
    const TexelFormat f = TexelFormatOf(format);
    const GLenum target = TextureTargetOf(kind);
    BindTextureAside(target, name);
    // The face index is added to POSITIVE_X. GL's face order (+X, -X, +Y, -Y, +Z, -Z) is the same
    // as D3DCUBEMAP_FACES, so face 0..5 passes straight through.
    const GLenum imageTarget = kind == TextureKind::Cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
    // Row 0 of the locked memory is Direct3D's v = 0, which GL samples at t = 0.
    // The levels below the first may not be defined yet (CreateTexture).
    if (level == 0)
        GL(TexSubImage2D(imageTarget, 0, 0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), f.format,
                         f.type, texels));
    else
        GL(TexImage2D(imageTarget, static_cast<GLint>(level), static_cast<GLint>(f.internalFormat),
                      static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, f.format, f.type, texels));
}

// Only 2D textures are read. With pack alignment 1, texels must hold exactly width times height
// texels of the format for that level.
void GlBackend::ReadTextureLevel(unsigned name, UINT level, D3DFORMAT format, void* texels)
{
    MakeCurrent();
    const TexelFormat f = TexelFormatOf(format);
    BindTextureAside(GL_TEXTURE_2D, name);
    GL(GetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), f.format, f.type, texels));
}

// Clears the cached colour target and the cached texture binding that name this texture, so the
// caches never point to a deleted name that GenTextures might hand out again.
void GlBackend::DeleteTexture(unsigned name)
{
    MakeCurrent();
    GlTarget none;
    const GlTarget& colour = held.colourTarget;
    if ((colour.kind == GlTarget::Kind::Texture2D || colour.kind == GlTarget::Kind::CubeFace) && colour.name == name)
        SetTargets(none, held.depthTarget);
    if (held.texture && held.texture->second == name)
        held.texture.reset();
    GL(DeleteTextures(1, &name));
}

unsigned GlBackend::CreateRenderbuffer(D3DFORMAT format, UINT width, UINT height)
{
    MakeCurrent();
    GLuint name = 0;
    GL(GenRenderbuffers(1, &name));
    GL(BindRenderbuffer(GL_RENDERBUFFER, name));
    GL(RenderbufferStorage(GL_RENDERBUFFER, RenderbufferFormatOf(format), static_cast<GLsizei>(width),
                           static_cast<GLsizei>(height)));
    return name;
}

// Only attachments that name this renderbuffer are cleared. SetTargets then re-attaches only what
// changed.
void GlBackend::DeleteRenderbuffer(unsigned name)
{
    MakeCurrent();
    GlTarget colour = held.colourTarget;
    GlTarget depth = held.depthTarget;
    if (colour.kind == GlTarget::Kind::Renderbuffer && colour.name == name)
        colour = GlTarget{};
    if (depth.kind == GlTarget::Kind::Renderbuffer && depth.name == name)
        depth = GlTarget{};
    SetTargets(colour, depth);
    GL(DeleteRenderbuffers(1, &name));
}

// The binding point is chosen by which framebuffer is passed, so the caller must have it bound
// there first. Window and None both detach, because the window's buffers cannot be attached to a
// framebuffer object.
void GlBackend::Attach(unsigned framebuffer, unsigned attachment, const GlTarget& target)
{
    const GLenum binding = framebuffer == readFramebuffer ? GL_READ_FRAMEBUFFER : GL_DRAW_FRAMEBUFFER;
    switch (target.kind) {
    case GlTarget::Kind::None:
    case GlTarget::Kind::Window:
        GL(FramebufferRenderbuffer(binding, attachment, GL_RENDERBUFFER, 0));
        break;
    case GlTarget::Kind::Renderbuffer:
        GL(FramebufferRenderbuffer(binding, attachment, GL_RENDERBUFFER, target.name));
        break;
    case GlTarget::Kind::Texture2D:
        GL(FramebufferTexture2D(binding, attachment, GL_TEXTURE_2D, target.name, static_cast<GLint>(target.level)));
        break;
    case GlTarget::Kind::CubeFace:
        GL(FramebufferTexture2D(binding, attachment, GL_TEXTURE_CUBE_MAP_POSITIVE_X + target.face, target.name,
                                static_cast<GLint>(target.level)));
        break;
    }
}

// windowHeight is recorded once the size matches. SetViewport, Clear and ReadPixels use it to flip
// rows on the window. The depth check uses the bit counts from Initialise: D24S8, for example,
// needs at least 24 depth bits and 8 stencil bits. D3DFMT_UNKNOWN asks for no depth buffer.
bool GlBackend::WindowFits(UINT width, UINT height, D3DFORMAT depthFormat)
{
    int drawableWidth = 0;
    int drawableHeight = 0;
    surface->DrawableSize(&drawableWidth, &drawableHeight);
    if (static_cast<UINT>(drawableWidth) != width || static_cast<UINT>(drawableHeight) != height)
        return false;
    windowHeight = height;
    switch (depthFormat) {
    case D3DFMT_UNKNOWN:
        return true;
    case D3DFMT_D16:
        return windowDepthBits >= 16;
    case D3DFMT_D24X8:
        return windowDepthBits >= 24;
    case D3DFMT_D24S8:
        return windowDepthBits >= 24 && windowStencilBits >= 8;
    default:
        return false;
    }
}

void GlBackend::BindWindow(bool toWindow)
{
    if (toWindow == held.windowBound)
        return;
    // Offscreen drawing uses drawFramebuffer.
    GL(BindFramebuffer(GL_DRAW_FRAMEBUFFER, toWindow ? 0 : drawFramebuffer));
    // The window's rows run bottom first, the other targets' top first: the
    // picture is mirrored between them, and with it the winding GL sees.
    GL(FrontFace(toWindow ? GL_CW : GL_CCW));
    held.windowBound = toWindow;
    // SetViewport's y depends on which framebuffer is bound, so the cached viewport stops being
    // valid and is sent again next time.
    held.viewport.reset();
}

// The window is chosen when the colour target is the window, or when there is no colour target and
// the depth target is the window. In that case drawFramebuffer keeps its attachments, and held
// still describes them.
void GlBackend::SetTargets(const GlTarget& colour, const GlTarget& depth)
{
    const bool toWindow = colour.kind == GlTarget::Kind::Window ||
                          (colour.kind == GlTarget::Kind::None && depth.kind == GlTarget::Kind::Window);
    BindWindow(toWindow);
    if (toWindow)
        return;
    if (!(colour == held.colourTarget))
        Attach(drawFramebuffer, GL_COLOR_ATTACHMENT0, colour);
    if (!(depth == held.depthTarget)) {
        // A depth-stencil attachment fills both the depth and stencil points. Switching to a
        // depth-only target would leave the old stencil attached unless the combined point is
        // cleared first.
        if (held.depthTarget.hasStencil && !depth.hasStencil)
            Attach(drawFramebuffer, GL_DEPTH_STENCIL_ATTACHMENT, GlTarget{});
        Attach(drawFramebuffer, depth.hasStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, depth);
    }
    held.colourTarget = colour;
    held.depthTarget = depth;
}

void GlBackend::SetViewport(const D3DVIEWPORT9& requested)
{
    if (held.viewport && std::memcmp(&requested, &*held.viewport, sizeof(requested)) == 0)
        return;
    // Targets hold Direct3D's top row at row 0, so only the window's rectangle is turned.
    const UINT y = held.windowBound ? windowHeight - requested.Y - requested.Height : requested.Y;
    GL(Viewport(static_cast<GLint>(requested.X), static_cast<GLint>(y), static_cast<GLsizei>(requested.Width),
                static_cast<GLsizei>(requested.Height)));
    GL(DepthRangef(requested.MinZ, requested.MaxZ));
    held.viewport = requested;
}

// The rectangle is in Direct3D coordinates, top row first. The scissor is on only for the clear
// and off again afterwards, so draws are never scissored.
void GlBackend::Clear(DWORD flags, D3DCOLOR colour, float z, DWORD stencil, const RECT& rect)
{
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        float rgba[4];
        PackedColourToFloats(colour, rgba);
        GL(ClearColor(rgba[0], rgba[1], rgba[2], rgba[3]));
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        GL(ClearDepthf(z));
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL) {
        GL(ClearStencil(static_cast<GLint>(stencil)));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // Direct3D clears ignore the colour write mask and the depth write flag.
    const bool masked = held.output && (held.output->colourWriteMask != 0xF || !held.output->depthWrite);
    if (masked && held.output->colourWriteMask != 0xF)
        GL(ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
    if (masked && !held.output->depthWrite)
        GL(DepthMask(GL_TRUE));
    GL(Enable(GL_SCISSOR_TEST));
    // For example, in a 600-row window, top 10 and bottom 50 give a scissor starting at y 550 that
    // is 40 rows high.
    const LONG y = held.windowBound ? static_cast<LONG>(windowHeight) - rect.bottom : rect.top;
    GL(Scissor(rect.left, y, rect.right - rect.left, rect.bottom - rect.top));
    GL(Clear(mask));
    GL(Disable(GL_SCISSOR_TEST));
    // The masks were widened without updating the cache. Forgetting the cached state makes the
    // next SetOutputState send every setting again, the masks included.
    if (masked)
        held.output.reset();
}

void GlBackend::SetOutputState(const OutputState& s)
{
    // Sends only the settings that differ from the last call. With no cached state (the first
    // call, or after a masked Clear), every setting is sent.
    const bool all = !held.output;
    const OutputState o = held.output.value_or(OutputState{});
    if (all || s.depthTest != o.depthTest)
        s.depthTest ? GL(Enable(GL_DEPTH_TEST)) : GL(Disable(GL_DEPTH_TEST));
    if (all || s.depthFunc != o.depthFunc)
        GL(DepthFunc(CompareOf(s.depthFunc)));
    if (all || s.depthWrite != o.depthWrite)
        GL(DepthMask(s.depthWrite ? GL_TRUE : GL_FALSE));
    if (all || s.cullMode != o.cullMode) {
        // Rows are stored top first, which mirrors the picture GL sees: a
        // triangle clockwise on Direct3D's screen is counter-clockwise to GL.
        if (s.cullMode == D3DCULL_NONE) {
            GL(Disable(GL_CULL_FACE));
        } else {
            GL(Enable(GL_CULL_FACE));
            GL(CullFace(s.cullMode == D3DCULL_CW ? GL_FRONT : GL_BACK));
        }
    }
    if (all || s.fillMode != o.fillMode)
        GL(PolygonMode(GL_FRONT_AND_BACK, s.fillMode == D3DFILL_POINT       ? GL_POINT
                                          : s.fillMode == D3DFILL_WIREFRAME ? GL_LINE
                                                                            : GL_FILL));
    if (all || s.blend != o.blend)
        s.blend ? GL(Enable(GL_BLEND)) : GL(Disable(GL_BLEND));
    if (all || s.srcBlend != o.srcBlend || s.destBlend != o.destBlend) {
        GLenum src = BlendFactorOf(s.srcBlend);
        GLenum dest = BlendFactorOf(s.destBlend);
        // The BOTH* modes set both factors from the source alpha and ignore destBlend.
        // BOTHSRCALPHA gives (SRC_ALPHA, ONE_MINUS_SRC_ALPHA), and BOTHINVSRCALPHA gives the
        // reverse.
        if (s.srcBlend == D3DBLEND_BOTHSRCALPHA) {
            src = GL_SRC_ALPHA;
            dest = GL_ONE_MINUS_SRC_ALPHA;
        } else if (s.srcBlend == D3DBLEND_BOTHINVSRCALPHA) {
            src = GL_ONE_MINUS_SRC_ALPHA;
            dest = GL_SRC_ALPHA;
        }
        GL(BlendFunc(src, dest));
    }
    if (all || s.blendOp != o.blendOp)
        GL(BlendEquation(BlendOpOf(s.blendOp)));
    if (all || s.colourWriteMask != o.colourWriteMask)
        GL(ColorMask(s.colourWriteMask & D3DCOLORWRITEENABLE_RED ? GL_TRUE : GL_FALSE,
                     s.colourWriteMask & D3DCOLORWRITEENABLE_GREEN ? GL_TRUE : GL_FALSE,
                     s.colourWriteMask & D3DCOLORWRITEENABLE_BLUE ? GL_TRUE : GL_FALSE,
                     s.colourWriteMask & D3DCOLORWRITEENABLE_ALPHA ? GL_TRUE : GL_FALSE));
    held.output = s;
}

// For None nothing is bound and the unit keeps its old texture. The pair is still recorded, so a
// later real bind is compared against it and not skipped.
void GlBackend::SetTexture(TextureKind kind, unsigned name)
{
    if (held.texture == std::pair(kind, name))
        return;
    if (kind != TextureKind::None)
        GL(BindTexture(TextureTargetOf(kind), name));
    held.texture = std::pair(kind, name);
}

// Binds on unit 0, the only active unit, so it changes what draws sample. Dropping the cached
// binding makes the next SetTexture bind the draw's texture again.
void GlBackend::BindTextureAside(unsigned target, unsigned name)
{
    GL(BindTexture(target, name));
    held.texture.reset();
}

// Uses the same diff as SetOutputState, applied to the one sampler object that every draw samples
// through. Magnification is linear for LINEAR and any higher filter value.
void GlBackend::SetSampler(const SamplerSettings& s)
{
    const bool all = !held.sampler;
    const SamplerSettings o = held.sampler.value_or(SamplerSettings{});
    if (all || s.addressU != o.addressU)
        GL(SamplerParameteri(samplerName, GL_TEXTURE_WRAP_S, static_cast<GLint>(AddressOf(s.addressU))));
    if (all || s.addressV != o.addressV)
        GL(SamplerParameteri(samplerName, GL_TEXTURE_WRAP_T, static_cast<GLint>(AddressOf(s.addressV))));
    if (all || s.addressW != o.addressW)
        GL(SamplerParameteri(samplerName, GL_TEXTURE_WRAP_R, static_cast<GLint>(AddressOf(s.addressW))));
    if (all || s.magFilter != o.magFilter)
        GL(SamplerParameteri(samplerName, GL_TEXTURE_MAG_FILTER,
                             s.magFilter >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST));
    if (all || s.minFilter != o.minFilter || s.mipFilter != o.mipFilter)
        GL(SamplerParameteri(samplerName, GL_TEXTURE_MIN_FILTER,
                             static_cast<GLint>(MinFilterOf(s.minFilter, s.mipFilter))));
    if (all || s.borderColour != o.borderColour) {
        float border[4];
        PackedColourToFloats(s.borderColour, border);
        GL(SamplerParameterfv(samplerName, GL_TEXTURE_BORDER_COLOR, border));
    }
    held.sampler = s;
}

// Sampling starts at level instead of 0. BindTextureAside is used, so the draw binding is restored
// by the next SetTexture.
void GlBackend::SetFirstSampledLevel(TextureKind kind, unsigned name, UINT level)
{
    const GLenum target = TextureTargetOf(kind);
    BindTextureAside(target, name);
    GL(TexParameteri(target, GL_TEXTURE_BASE_LEVEL, static_cast<GLint>(level)));
}

unsigned GlBackend::CompileProgram(const FixedFunctionKey& key)
{
    const GLuint vertex = CompileShader(GL_VERTEX_SHADER, FixedFunctionVertexShader(key));
    const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, FixedFunctionFragmentShader(key));
    if (!vertex || !fragment) {
        if (vertex)
            GL(DeleteShader(vertex));
        if (fragment)
            GL(DeleteShader(fragment));
        return 0;
    }
    const GLuint program = GL(CreateProgram());
    GL(AttachShader(program, vertex));
    GL(AttachShader(program, fragment));
    GL(LinkProgram(program));
    // The shaders stay alive while they are attached to the program, so deleting them here frees
    // them together with the program.
    GL(DeleteShader(vertex));
    GL(DeleteShader(fragment));
    GLint ok = GL_FALSE;
    GL(GetProgramiv(program, GL_LINK_STATUS, &ok));
    if (!ok) {
        char log[1024] = {};
        GL(GetProgramInfoLog(program, sizeof(log), nullptr, log));
        LogLine(LogLevel::Always, "fixed-function program does not link: %s", log);
        GL(DeleteProgram(program));
        return 0;
    }
    const GLuint block = GL(GetUniformBlockIndex(program, "FixedFunction"));
    if (block != GL_INVALID_INDEX)
        GL(UniformBlockBinding(program, block, 0));
    // Setting the sampler uniform needs the program current, so held.program is updated to keep
    // UseProgram's cache right. If stage0 is absent, the program is not made current here.
    const GLint sampler = GL(GetUniformLocation(program, "stage0"));
    if (sampler >= 0) {
        GL(UseProgram(program));
        GL(Uniform1i(sampler, 0));
        held.program = program;
    }
    return program;
}

// Programs are cached per key. A key whose compile failed is not stored, so it is compiled again
// on the next call.
bool GlBackend::UseProgram(const FixedFunctionKey& key)
{
    auto found = programs.find(key);
    if (found == programs.end()) {
        const unsigned program = CompileProgram(key);
        if (!program)
            return false;
        found = programs.emplace(key, program).first;
    }
    if (found->second != held.program) {
        GL(UseProgram(found->second));
        held.program = found->second;
    }
    return true;
}

void GlBackend::SetConstants(const FixedFunctionConstants& requested)
{
    FixedFunctionConstants c = requested;
    // Overwrites the caller's params[2] with the backend's clip-space y scale: 1 when drawing to
    // the window and -1 for top-first targets. The comparison that follows therefore also catches
    // a change of target.
    c.params[2] = held.windowBound ? 1.0f : -1.0f;
    if (held.constants && std::memcmp(&c, &*held.constants, sizeof(c)) == 0)
        return;
    GL(BufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(c), &c));
    held.constants = c;
}

// The vertex buffer stays bound to GL_ARRAY_BUFFER, so attribute pointers are offsets into it.
// They stay valid when BufferData replaces the storage, and are only re-specified when the layout
// or stride changes.
void GlBackend::Draw(D3DPRIMITIVETYPE primitive, UINT glVertexCount, const VertexLayout& vertexLayout, UINT stride,
                     const void* vertices, UINT vertexBytes, const void* indices, bool index32)
{
    // Fresh storage every draw, so GL never waits for the previous one.
    GL(BufferData(GL_ARRAY_BUFFER, vertexBytes, vertices, GL_STREAM_DRAW));
    if (!held.layout || !(vertexLayout == held.layout->first) || stride != held.layout->second) {
        auto attribute = [&](unsigned location, int offset, GLint size, GLenum type, GLboolean normalised) {
            if (offset < 0) {
                GL(DisableVertexAttribArray(location));
                return;
            }
            GL(EnableVertexAttribArray(location));
            GL(VertexAttribPointer(location, size, type, normalised, static_cast<GLsizei>(stride),
                                   reinterpret_cast<const void*>(static_cast<uintptr_t>(offset))));
        };
        attribute(kAttribPosition, vertexLayout.position, vertexLayout.positionSize, GL_FLOAT, GL_FALSE);
        attribute(kAttribNormal, vertexLayout.normal, 3, GL_FLOAT, GL_FALSE);
        // D3DCOLOR is B, G, R, A in memory.
        attribute(kAttribDiffuse, vertexLayout.diffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
        attribute(kAttribSpecular, vertexLayout.specular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
        attribute(kAttribTexCoord, vertexLayout.texCoord, vertexLayout.texCoordSize, GL_FLOAT, GL_FALSE);
        held.layout = std::pair(vertexLayout, stride);
    }
    if (indices) {
        // glVertexCount is the number of indices here. For example, 300 16-bit indices take 600
        // bytes. The element buffer binding is held by the VAO bound in Initialise.
        const UINT indexBytes = glVertexCount * (index32 ? 4 : 2);
        GL(BufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, indices, GL_STREAM_DRAW));
        GL(DrawElements(PrimitiveOf(primitive), static_cast<GLsizei>(glVertexCount),
                        index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr));
    } else {
        GL(DrawArrays(PrimitiveOf(primitive), 0, static_cast<GLsizei>(glVertexCount)));
    }
}

// out must hold width times height D3DCOLORs, top row first. The READ binding always returns to
// drawFramebuffer afterwards.
void GlBackend::ReadPixels(const GlTarget& colour, const RECT& rect, D3DCOLOR* out)
{
    MakeCurrent();
    const GLsizei width = rect.right - rect.left;
    const GLsizei height = rect.bottom - rect.top;
    if (colour.kind == GlTarget::Kind::Window) {
        GL(BindFramebuffer(GL_READ_FRAMEBUFFER, 0));
        // For example, in a 600-row window a rect with bottom 50 starts reading at GL row 550.
        GL(ReadPixels(rect.left, static_cast<GLint>(windowHeight) - rect.bottom, width, height, GL_BGRA,
                      GL_UNSIGNED_INT_8_8_8_8_REV, out));
        // GL gives the bottom row first.
        for (GLsizei top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(out + top * width, out + (top + 1) * width, out + bottom * width);
    } else {
        GL(BindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer));
        Attach(readFramebuffer, GL_COLOR_ATTACHMENT0, colour);
        GL(ReadPixels(rect.left, rect.top, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out));
    }
    GL(BindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer));
}

// Picks a format from the window's own bit counts. For example, 24 depth bits with 8 stencil bits
// give D24S8, 32 without stencil give DEPTH_COMPONENT32, and 16 or fewer give DEPTH_COMPONENT16.
unsigned GlBackend::CreateWindowDepthRenderbuffer(UINT width, UINT height)
{
    MakeCurrent();
    const GLenum format = windowStencilBits > 0  ? GL_DEPTH24_STENCIL8
                          : windowDepthBits > 24 ? GL_DEPTH_COMPONENT32
                          : windowDepthBits > 16 ? GL_DEPTH_COMPONENT24
                                                 : GL_DEPTH_COMPONENT16;
    GLuint name = 0;
    GL(GenRenderbuffers(1, &name));
    GL(BindRenderbuffer(GL_RENDERBUFFER, name));
    GL(RenderbufferStorage(GL_RENDERBUFFER, format, static_cast<GLsizei>(width), static_cast<GLsizei>(height)));
    return name;
}

// Destination y runs from height to 0, which turns the window's bottom-first rows into top-first
// ones. GL requires NEAREST, and matching depth formats, whenever depth is copied;
// CreateWindowDepthRenderbuffer picks its format from the window's own bit counts.
void GlBackend::CopyWindowTo(const GlTarget& colour, const GlTarget& depth, UINT width, UINT height)
{
    MakeCurrent();
    SetTargets(colour, depth);
    GL(BindFramebuffer(GL_READ_FRAMEBUFFER, 0));
    const GLbitfield mask = GL_COLOR_BUFFER_BIT | (depth.kind != GlTarget::Kind::None ? GL_DEPTH_BUFFER_BIT : 0u);
    GL(BlitFramebuffer(0, 0, static_cast<GLint>(width), static_cast<GLint>(height), 0, static_cast<GLint>(height),
                       static_cast<GLint>(width), 0, mask, GL_NEAREST));
    GL(BindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer));
}

// A back buffer that is the window is just swapped. Otherwise it is blitted onto the window with
// rows turned over, scaled with LINEAR only when the sizes differ.
void GlBackend::PresentToWindow(const GlTarget& backBuffer, UINT width, UINT height)
{
    MakeCurrent();
    if (backBuffer.kind == GlTarget::Kind::Window) {
        surface->Swap();
        return;
    }
    int drawableWidth = 0;
    int drawableHeight = 0;
    surface->DrawableSize(&drawableWidth, &drawableHeight);
    GL(BindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer));
    Attach(readFramebuffer, GL_COLOR_ATTACHMENT0, backBuffer);
    GL(BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0));
    const bool sameSize = static_cast<UINT>(drawableWidth) == width && static_cast<UINT>(drawableHeight) == height;
    // The back buffer's row 0 is the top of the picture; the window's is the bottom.
    GL(BlitFramebuffer(0, 0, static_cast<GLint>(width), static_cast<GLint>(height), 0, drawableHeight, drawableWidth, 0,
                       GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR));
    surface->Swap();
    GL(BindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer));
    // The blit bound framebuffer 0 for drawing without going through BindWindow. Restoring the
    // binding that held.windowBound records keeps FrontFace and the caches consistent.
    GL(BindFramebuffer(GL_DRAW_FRAMEBUFFER, held.windowBound ? 0 : drawFramebuffer));
}
