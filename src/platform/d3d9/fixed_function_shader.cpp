/*
 * Emulates Direct3D 9's fixed-function vertex and pixel processing with generated GLSL 3.30.
 * BuildFixedFunctionKey reduces device state, the FVF and the bound texture kind to a
 * FixedFunctionKey, and returns false for anything it cannot express. FixedFunctionVertexShader
 * and FixedFunctionFragmentShader turn a key into source text. BuildFixedFunctionConstants fills
 * the uniform block both shaders declare with matrices, colours, light data and parameters. Only
 * texture stage 0 and enabled directional lights are handled, and the key and the constants take
 * their lights from the same ActiveLights list, so the shader's light indices line up.
 */
#include "platform/d3d9/fixed_function_shader.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

// Each set has two bits starting at bit 16 + 2 x set: 0 means 2 components, 1 means 3, 2 means 4
// and 3 means 1. For set 1 these are bits 18 and 19.
int TexCoordComponents(DWORD fvf, DWORD set)
{
    switch ((fvf >> (16 + 2 * set)) & 3) {
    case 1:
        return 3;
    case 2:
        return 4;
    case 3:
        return 1;
    default:
        return 2;
    }
}

// Any op outside this list makes BuildFixedFunctionKey return false.
bool IsSupportedOp(DWORD op)
{
    switch (op) {
    case D3DTOP_DISABLE:
    case D3DTOP_SELECTARG1:
    case D3DTOP_SELECTARG2:
    case D3DTOP_MODULATE:
    case D3DTOP_MODULATE2X:
    case D3DTOP_MODULATE4X:
    case D3DTOP_ADD:
        return true;
    default:
        return false;
    }
}

bool IsSupportedArg(DWORD arg)
{
    // A modifier bit other than complement or alpha replicate refuses the argument before its
    // source is checked.
    if (arg & ~(D3DTA_SELECTMASK | D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE))
        return false;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
    case D3DTA_CURRENT:
    case D3DTA_TEXTURE:
    case D3DTA_TFACTOR:
    case D3DTA_SPECULAR:
        return true;
    default:
        return false;
    }
}

// SELECTARG2 ignores arg 1 and SELECTARG1 ignores arg 2, so an unsupported value in the ignored
// argument does not fail the key.
bool UsesArg1(DWORD op)
{
    return op != D3DTOP_DISABLE && op != D3DTOP_SELECTARG2;
}
bool UsesArg2(DWORD op)
{
    return op != D3DTOP_DISABLE && op != D3DTOP_SELECTARG1;
}

// A vertex colour is used only when COLORVERTEX is on and the vertex carries that colour. For
// example, COLOR1 on a vertex without diffuse falls back to the material.
ColourSource SourceOf(DWORD materialSource, bool colourVertex, bool hasDiffuse, bool hasSpecular)
{
    if (colourVertex && materialSource == D3DMCS_COLOR1 && hasDiffuse)
        return ColourSource::VertexDiffuse;
    if (colourVertex && materialSource == D3DMCS_COLOR2 && hasSpecular)
        return ColourSource::VertexSpecular;
    return ColourSource::Material;
}

struct ActiveLightList {
    const D3DLIGHT9* lights[kMaxActiveLights];
    unsigned count = 0;
    const D3DLIGHT9* const* begin() const { return lights; }
    const D3DLIGHT9* const* end() const { return lights + count; }
};

// Enabled directional lights in index order, at most kMaxActiveLights.
ActiveLightList ActiveLights(const DeviceState& state)
{
    ActiveLightList list;
    // Point and spot lights are skipped rather than approximated, and enabled lights past the
    // limit are dropped.
    for (const auto& [index, slot] : state.lights) {
        if (slot.enabled && slot.light.Type == D3DLIGHT_DIRECTIONAL && list.count < kMaxActiveLights)
            list.lights[list.count++] = &slot.light;
    }
    return list;
}

}  // namespace

bool VertexLayoutOf(DWORD fvf, DWORD texCoordIndex, VertexLayout* layout)
{
    *layout = VertexLayout{};
    int offset = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ:
        layout->positionSize = 3;
        break;
    case D3DFVF_XYZRHW:
        layout->positionSize = 4;
        break;
    default:
        return false;
    }
    if (fvf & D3DFVF_PSIZE)
        return false;
    // Offsets are in bytes of 4-byte floats, in FVF order. XYZ with a normal and diffuse gives
    // position 0, normal 12, diffuse 24 and a stride of 28.
    layout->position = 0;
    offset += 4 * layout->positionSize;
    if (fvf & D3DFVF_NORMAL) {
        layout->normal = offset;
        offset += 12;
    }
    if (fvf & D3DFVF_DIFFUSE) {
        layout->diffuse = offset;
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        layout->specular = offset;
        offset += 4;
    }
    const DWORD texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // More than eight sets is not a valid FVF and is refused.
    if (texCount > 8)
        return false;
    for (DWORD set = 0; set < texCount; ++set) {
        const int size = TexCoordComponents(fvf, set);
        // Only the set named by TEXCOORDINDEX is recorded, but every set's size still moves the
        // offset: with two 2D sets and index 1, the texcoord sits 8 bytes past the first set.
        if (set == texCoordIndex) {
            layout->texCoord = offset;
            layout->texCoordSize = size;
        }
        offset += 4 * size;
    }
    layout->minimumStride = static_cast<UINT>(offset);
    return true;
}

bool BuildFixedFunctionKey(const DeviceState& state, DWORD fvf, TextureKind boundTexture, FixedFunctionKey* out)
{
    const DWORD* rs = state.renderStates;
    const DWORD* stage = state.stageStates[0];
    VertexLayout layout;
    // TEXCOORDINDEX packs the set number in its low 16 bits and the coordinate generation mode in
    // its high 16 bits.
    if (!VertexLayoutOf(fvf, stage[D3DTSS_TEXCOORDINDEX] & 0xFFFF, &layout))
        return false;

    FixedFunctionKey key;
    key.pretransformed = layout.positionSize == 4;
    key.hasNormal = layout.normal >= 0;
    key.hasDiffuse = layout.diffuse >= 0;
    key.hasSpecular = layout.specular >= 0;

    // Texture stage 0; every later stage is left out of the picture.
    const DWORD colourOp = stage[D3DTSS_COLOROP];
    // A disabled colour op disables the whole stage, so alpha is disabled too, whatever ALPHAOP
    // holds.
    const DWORD alphaOp = colourOp == D3DTOP_DISABLE ? D3DTOP_DISABLE : stage[D3DTSS_ALPHAOP];
    if (!IsSupportedOp(colourOp) || !IsSupportedOp(alphaOp))
        return false;
    key.colourOp = static_cast<uint8_t>(colourOp);
    key.alphaOp = static_cast<uint8_t>(alphaOp);
    bool readsTexture = false;
    // An argument that its op ignores is neither checked nor stored. A stored argument that
    // selects the texture marks the stage as reading it.
    auto takeArg = [&](bool used, DWORD arg, uint8_t* slot) {
        if (!used)
            return true;
        if (!IsSupportedArg(arg))
            return false;
        *slot = static_cast<uint8_t>(arg);
        readsTexture |= (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE;
        return true;
    };
    if (!takeArg(UsesArg1(colourOp), stage[D3DTSS_COLORARG1], &key.colourArg1) ||
        !takeArg(UsesArg2(colourOp), stage[D3DTSS_COLORARG2], &key.colourArg2) ||
        !takeArg(UsesArg1(alphaOp), stage[D3DTSS_ALPHAARG1], &key.alphaArg1) ||
        !takeArg(UsesArg2(alphaOp), stage[D3DTSS_ALPHAARG2], &key.alphaArg2))
        return false;

    // The texture is recorded only when some argument reads it and something is bound.
    if (readsTexture && boundTexture != TextureKind::None) {
        key.texture = boundTexture;
        const DWORD texGen = stage[D3DTSS_TEXCOORDINDEX] & 0xFFFF0000;
        // For pretransformed vertices, texGen and the texture transform are left as the key's
        // defaults.
        if (!key.pretransformed) {
            switch (texGen) {
            case D3DTSS_TCI_PASSTHRU:
                key.texGen = TexGen::PassThrough;
                break;
            case D3DTSS_TCI_CAMERASPACENORMAL:
                key.texGen = TexGen::CameraSpaceNormal;
                break;
            case D3DTSS_TCI_CAMERASPACEPOSITION:
                key.texGen = TexGen::CameraSpacePosition;
                break;
            case D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR:
                key.texGen = TexGen::CameraSpaceReflection;
                break;
            default:
                return false;
            }
            const DWORD flags = stage[D3DTSS_TEXTURETRANSFORMFLAGS];
            // The low byte counts the transformed coordinates. A count of 0 leaves coordinates
            // untransformed, and PROJECTED matters only when the count is above 0.
            key.texTransformCount = static_cast<uint8_t>(flags & 0xFF);
            if (key.texTransformCount > 4)
                return false;
            key.texProjected = key.texTransformCount > 0 && (flags & D3DTTFF_PROJECTED) != 0;
        }
        // Generated coordinates read no vertex texcoord, so only pass-through records the
        // attribute size.
        if (key.texGen == TexGen::PassThrough)
            key.texCoordSize = static_cast<uint8_t>(layout.texCoordSize);
    }

    const bool texGenNeedsNormal =
        key.texGen == TexGen::CameraSpaceNormal || key.texGen == TexGen::CameraSpaceReflection;
    // Pretransformed vertices are never lit, whatever LIGHTING says.
    key.lighting = !key.pretransformed && rs[D3DRS_LIGHTING] != FALSE;
    bool lightsSpecular = false;
    if (key.lighting) {
        key.lightCount = static_cast<uint8_t>(ActiveLights(state).count);
        const bool colourVertex = rs[D3DRS_COLORVERTEX] != FALSE;
        key.diffuseSource = SourceOf(rs[D3DRS_DIFFUSEMATERIALSOURCE], colourVertex, key.hasDiffuse, key.hasSpecular);
        key.ambientSource = SourceOf(rs[D3DRS_AMBIENTMATERIALSOURCE], colourVertex, key.hasDiffuse, key.hasSpecular);
        key.emissiveSource = SourceOf(rs[D3DRS_EMISSIVEMATERIALSOURCE], colourVertex, key.hasDiffuse, key.hasSpecular);
        // With no active light there is no highlight to compute, so lit specular is left out.
        lightsSpecular = rs[D3DRS_SPECULARENABLE] != FALSE && key.lightCount > 0;
        if (lightsSpecular)
            key.specularSource =
                SourceOf(rs[D3DRS_SPECULARMATERIALSOURCE], colourVertex, key.hasDiffuse, key.hasSpecular);
        key.specular = lightsSpecular;
    } else {
        // Unlit, the vertex specular colour is added only when SPECULARENABLE is on and the vertex
        // carries that colour.
        key.specular = rs[D3DRS_SPECULARENABLE] != FALSE && key.hasSpecular;
    }
    // Normalising matters only where a normal is used, in lighting or in normal-based coordinate
    // generation.
    if (key.lighting || texGenNeedsNormal)
        key.normalizeNormals = rs[D3DRS_NORMALIZENORMALS] != FALSE && key.hasNormal;
    if (lightsSpecular || key.texGen == TexGen::CameraSpaceReflection)
        key.localViewer = rs[D3DRS_LOCALVIEWER] != FALSE;

    // Vertex colours only matter where something reads them.
    auto reads = [&](ColourSource source) { return key.lighting && source != ColourSource::Material; };
    // Unlit, diffuse is always passed through. Lit, both vertex colours are kept only when some
    // material source reads a vertex colour. Unlit specular follows key.specular.
    const bool diffuseRead = !key.lighting || reads(key.diffuseSource) || reads(key.ambientSource) ||
                             reads(key.emissiveSource) || reads(key.specularSource);
    const bool diffuseUsed = key.hasDiffuse && diffuseRead;
    const bool specularUsed = key.hasSpecular && (key.lighting ? diffuseRead : key.specular);
    key.hasDiffuse = diffuseUsed;
    key.hasSpecular = specularUsed;
    // An unused normal is dropped from the key, so the shader declares no normal input.
    if (!key.lighting && !texGenNeedsNormal)
        key.hasNormal = false;

    // ALWAYS needs no test, so alphaFunc stays 0, which the fragment shader reads as no test.
    if (rs[D3DRS_ALPHATESTENABLE] && rs[D3DRS_ALPHAFUNC] != D3DCMP_ALWAYS) {
        // A value outside NEVER..ALWAYS fails the key rather than produce an unknown comparison.
        if (rs[D3DRS_ALPHAFUNC] < D3DCMP_NEVER || rs[D3DRS_ALPHAFUNC] > D3DCMP_ALWAYS)
            return false;
        key.alphaFunc = static_cast<uint8_t>(rs[D3DRS_ALPHAFUNC]);
    }
    *out = key;
    return true;
}

namespace {

// Both shaders declare this same std140 block. BuildFixedFunctionConstants writes material power
// to params.x and the alpha reference to params.y, and the vertex shader reads params.z as a
// factor on clip-space y. The viewport holds X and Y, then 2 / width and 2 / height.
const char* kUniformBlock = R"(layout(std140) uniform FixedFunction {
    mat4 worldView;
    mat4 projection;
    mat4 normalMatrix;
    mat4 textureMatrix;
    vec4 materialDiffuse;
    vec4 materialAmbient;
    vec4 materialSpecular;
    vec4 materialEmissive;
    vec4 globalAmbient;
    vec4 lightDiffuse[8];
    vec4 lightSpecular[8];
    vec4 lightAmbient[8];
    vec4 lightDirection[8];
    vec4 textureFactor;
    vec4 params;
    vec4 viewport;
};
)";

// A colour comes from the named material uniform unless the key routes a vertex colour in instead.
const char* SourceExpression(ColourSource source, const char* material)
{
    switch (source) {
    case ColourSource::VertexDiffuse:
        return "inDiffuse";
    case ColourSource::VertexSpecular:
        return "inSpecular";
    default:
        return material;
    }
}

std::string ArgExpression(uint8_t arg)
{
    std::string value;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_TEXTURE:
        value = "texel";
        break;
    case D3DTA_TFACTOR:
        value = "textureFactor";
        break;
    case D3DTA_SPECULAR:
        value = "vSpecular";
        break;
    default:
        value = "vDiffuse";
        break;  // DIFFUSE, and CURRENT at stage 0
    }
    // Replicate is applied before complement, so texture with both flags becomes (vec4(1.0) -
    // vec4(texel.a)).
    if (arg & D3DTA_ALPHAREPLICATE)
        value = "vec4(" + value + ".a)";
    if (arg & D3DTA_COMPLEMENT)
        value = "(vec4(1.0) - " + value + ")";
    return value;
}

// Results are not clamped here. The fragment shader clamps the colour once both rgb and alpha are
// set.
std::string OpExpression(uint8_t op, const std::string& a1, const std::string& a2)
{
    switch (op) {
    case D3DTOP_SELECTARG1:
        return a1;
    case D3DTOP_SELECTARG2:
        return a2;
    case D3DTOP_MODULATE:
        return a1 + " * " + a2;
    case D3DTOP_MODULATE2X:
        return "2.0 * " + a1 + " * " + a2;
    case D3DTOP_MODULATE4X:
        return "4.0 * " + a1 + " * " + a2;
    case D3DTOP_ADD:
        return a1 + " + " + a2;
    default:
        return "vDiffuse";
    }
}

// alpha is the rounded 0-255 value and params.y is the reference byte, so EQUAL compares whole
// numbers.
const char* CompareExpression(uint8_t func)
{
    switch (func) {
    case D3DCMP_NEVER:
        return "false";
    case D3DCMP_LESS:
        return "alpha < params.y";
    case D3DCMP_EQUAL:
        return "alpha == params.y";
    case D3DCMP_LESSEQUAL:
        return "alpha <= params.y";
    case D3DCMP_GREATER:
        return "alpha > params.y";
    case D3DCMP_NOTEQUAL:
        return "alpha != params.y";
    case D3DCMP_GREATEREQUAL:
        return "alpha >= params.y";
    default:
        return "true";
    }
}

}  // namespace

std::string FixedFunctionVertexShader(const FixedFunctionKey& key)
{
    std::string s = "#version 330 core\n";
    s += kUniformBlock;
    // Attribute locations are fixed (0 position, 1 normal, 2 diffuse, 3 specular, 4 texcoord), and
    // each is declared only when the key uses it.
    s += "layout(location = 0) in vec4 inPosition;\n";
    if (key.hasNormal)
        s += "layout(location = 1) in vec3 inNormal;\n";
    if (key.hasDiffuse)
        s += "layout(location = 2) in vec4 inDiffuse;\n";
    if (key.hasSpecular)
        s += "layout(location = 3) in vec4 inSpecular;\n";
    if (key.texCoordSize > 0)
        s += "layout(location = 4) in vec4 inTexCoord;\n";
    s += "out vec4 vDiffuse;\nout vec4 vSpecular;\nout vec4 vTexCoord;\n";
    s += "void main()\n{\n";
    // w is 1 / RHW, so GL's divide returns the same screen point while interpolating with
    // perspective. With a 640-wide viewport at X 0, x = 0 becomes 0.5 pixels and maps to -1 +
    // 1/640, and x = 639.5 maps to 1.
    if (key.pretransformed) {
        // Screen coordinates with Direct3D's pixel centres on integers: shift by half a pixel.
        s += "    float w = inPosition.w != 0.0 ? 1.0 / inPosition.w : 1.0;\n"
             "    vec2 pixel = inPosition.xy + 0.5 - viewport.xy;\n"
             "    vec2 ndc = vec2(pixel.x * viewport.z - 1.0, 1.0 - pixel.y * viewport.w);\n"
             "    gl_Position = vec4(ndc * w, inPosition.z * w, w);\n";
    } else {
        // BuildFixedFunctionConstants copies Direct3D's row-major matrices as they are, and std140
        // reads them as columns. So worldView * v here equals Direct3D's v * World * View.
        s += "    vec4 eyePosition = worldView * vec4(inPosition.xyz, 1.0);\n"
             "    gl_Position = projection * eyePosition;\n";
        s += key.hasNormal ? "    vec3 normal = (normalMatrix * vec4(inNormal, 0.0)).xyz;\n"
                           : "    vec3 normal = vec3(0.0);\n";
        if (key.normalizeNormals)
            s += "    normal = normalize(normal);\n";
        // Without LOCALVIEWER the eye is taken as infinitely far along -z, so every vertex uses
        // the same direction to the eye.
        s += key.localViewer ? "    vec3 toEye = -normalize(eyePosition.xyz);\n"
                             : "    vec3 toEye = vec3(0.0, 0.0, -1.0);\n";
    }
    // Direct3D's top row is row 0 of a render target and the top of the window;
    // params.z turns clip space upside down for the targets.
    s += "    gl_Position.y *= params.z;\n";

    if (key.lighting) {
        s += "    vec3 ambientSum = vec3(0.0);\n"
             "    vec3 diffuseSum = vec3(0.0);\n"
             "    vec3 specularSum = vec3(0.0);\n";
        // The loop bound comes from the key's lightCount, which counts the same ActiveLights list
        // whose data BuildFixedFunctionConstants writes into the arrays.
        s += "    for (int i = 0; i < " + std::to_string(key.lightCount) +
             "; ++i) {\n"
             "        vec3 toLight = lightDirection[i].xyz;\n"
             "        ambientSum += lightAmbient[i].rgb;\n"
             "        float nDotL = dot(normal, toLight);\n"
             "        if (nDotL > 0.0) {\n"
             "            diffuseSum += nDotL * lightDiffuse[i].rgb;\n";
        // The half vector between the light and the eye gives a Blinn-Phong highlight, raised to
        // the material power held in params.x.
        if (key.specular)
            s += "            float nDotH = dot(normal, normalize(toLight + toEye));\n"
                 "            if (nDotH > 0.0)\n"
                 "                specularSum += pow(nDotH, params.x) * lightSpecular[i].rgb;\n";
        s += "        }\n    }\n";
        s += std::string("    vec4 md = ") + SourceExpression(key.diffuseSource, "materialDiffuse") + ";\n";
        s += std::string("    vec4 ma = ") + SourceExpression(key.ambientSource, "materialAmbient") + ";\n";
        s += std::string("    vec4 me = ") + SourceExpression(key.emissiveSource, "materialEmissive") + ";\n";
        // The colour is emissive plus ambient times the global ambient and the summed light
        // ambient, plus diffuse times the summed N dot L light, clamped to 0..1. Alpha is taken
        // from the diffuse source.
        s +=
            "    vDiffuse = clamp(vec4(me.rgb + ma.rgb * (globalAmbient.rgb + ambientSum) + md.rgb * diffuseSum, md.a),"
            " 0.0, 1.0);\n";
        if (key.specular)
            s += std::string("    vec4 ms = ") + SourceExpression(key.specularSource, "materialSpecular") +
                 ";\n    vSpecular = clamp(vec4(ms.rgb * specularSum, 0.0), 0.0, 1.0);\n";
        else
            s += "    vSpecular = vec4(0.0);\n";
    } else {
        // Unlit, the vertex colours pass through, with white diffuse and black specular when the
        // vertex carries none.
        s += key.hasDiffuse ? "    vDiffuse = inDiffuse;\n" : "    vDiffuse = vec4(1.0);\n";
        s += key.hasSpecular ? "    vSpecular = inSpecular;\n" : "    vSpecular = vec4(0.0);\n";
    }

    // normal, eyePosition and toEye exist only in the untransformed branch, and
    // BuildFixedFunctionKey sets the camera-space modes only for untransformed vertices.
    switch (key.texGen) {
    case TexGen::CameraSpaceNormal:
        s += "    vec4 coords = vec4(normal, 1.0);\n";
        break;
    case TexGen::CameraSpacePosition:
        s += "    vec4 coords = vec4(eyePosition.xyz, 1.0);\n";
        break;
    case TexGen::CameraSpaceReflection:
        s += "    vec4 coords = vec4(reflect(-toEye, normal), 1.0);\n";
        break;
    default:
        if (key.texCoordSize > 0)
            s += "    vec4 coords = inTexCoord;\n";
        else
            s += "    vec4 coords = vec4(0.0, 0.0, 0.0, 1.0);\n";
        break;
    }
    if (key.texTransformCount > 0) {
        s += "    coords = textureMatrix * coords;\n";
        // Projected coordinates are divided by the last transformed component: with count 3, (4,
        // 2, 2, 2) becomes (2, 1, 1, 1).
        if (key.texProjected) {
            const char* last = key.texTransformCount == 4   ? "coords.w"
                               : key.texTransformCount == 3 ? "coords.z"
                                                            : "coords.y";
            s += std::string("    coords = coords / ") + last + ";\n";
        }
    }
    s += "    vTexCoord = coords;\n}\n";
    return s;
}

std::string FixedFunctionFragmentShader(const FixedFunctionKey& key)
{
    std::string s = "#version 330 core\n";
    s += kUniformBlock;
    s += "in vec4 vDiffuse;\nin vec4 vSpecular;\nin vec4 vTexCoord;\nout vec4 fragColour;\n";
    // The sampler is named stage0 and is declared only for a 2D or cube texture.
    if (key.texture == TextureKind::Texture2D)
        s += "uniform sampler2D stage0;\n";
    else if (key.texture == TextureKind::Cube)
        s += "uniform samplerCube stage0;\n";
    s += "void main()\n{\n";
    switch (key.texture) {
    case TextureKind::Texture2D:
        // A 2D texture samples the interpolated xy, and a cube texture samples xyz.
        s += "    vec4 texel = texture(stage0, vTexCoord.xy);\n";
        break;
    case TextureKind::Cube:
        s += "    vec4 texel = texture(stage0, vTexCoord.xyz);\n";
        break;
    // Without a texture the stage reads white, so untextured lit geometry shows its lit colour.
    default:
        s += "    vec4 texel = vec4(1.0);\n";
        break;
    }
    // A disabled stage outputs the interpolated diffuse colour unchanged.
    if (key.colourOp == D3DTOP_DISABLE) {
        s += "    vec4 colour = vDiffuse;\n";
    } else {
        s += "    vec4 colour;\n";
        // Each op builds a full vec4 and keeps only .rgb or .a, so colour and alpha can differ.
        // MODULATE of texture and diffuse for colour, with SELECTARG1 of diffuse for alpha, gives
        // texel.rgb * vDiffuse.rgb and vDiffuse.a.
        s += "    colour.rgb = (" +
             OpExpression(key.colourOp, ArgExpression(key.colourArg1), ArgExpression(key.colourArg2)) + ").rgb;\n";
        if (key.alphaOp == D3DTOP_DISABLE)
            s += "    colour.a = vDiffuse.a;\n";
        else
            s += "    colour.a = (" +
                 OpExpression(key.alphaOp, ArgExpression(key.alphaArg1), ArgExpression(key.alphaArg2)) + ").a;\n";
        // Clamping keeps MODULATE2X, MODULATE4X and ADD results within 0..1 before specular is
        // added.
        s += "    colour = clamp(colour, 0.0, 1.0);\n";
    }
    // Specular is added after the stage and capped at 1 per channel.
    if (key.specular)
        s += "    colour.rgb = min(colour.rgb + vSpecular.rgb, vec3(1.0));\n";
    // For example, alpha 0.5 becomes floor(127.5 + 0.5) = 128 before it is compared with the
    // ALPHAREF byte.
    if (key.alphaFunc != 0) {
        // Direct3D compares the alpha as an 8-bit value with the reference.
        s += "    float alpha = floor(colour.a * 255.0 + 0.5);\n";
        s += std::string("    if (!(") + CompareExpression(key.alphaFunc) + "))\n        discard;\n";
    }
    s += "    fragColour = colour;\n}\n";
    return s;
}

namespace {

void ColourToFloats(const D3DCOLORVALUE& c, float out[4])
{
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// This is a row-by-column product, so with row vectors Multiply(World, View) applies World first.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

// Inverse transpose of the upper 3 x 3, as a 4 x 4 in the same row-vector convention.
D3DMATRIX NormalMatrix(const D3DMATRIX& m)
{
    const float a = m._11, b = m._12, c = m._13;
    const float d = m._21, e = m._22, f = m._23;
    const float g = m._31, h = m._32, i = m._33;
    // The inverse is the transposed cofactor matrix over the determinant, so the cofactors over
    // the determinant give the inverse transpose directly.
    const float cofactor[3][3] = {
        {e * i - f * h, f * g - d * i, d * h - e * g},
        {c * h - b * i, a * i - c * g, b * g - a * h},
        {b * f - c * e, c * d - a * f, a * e - b * d},
    };
    const float det = a * cofactor[0][0] + b * cofactor[0][1] + c * cofactor[0][2];
    // A singular 3 x 3 (det 0) yields a zero upper block instead of a division by zero.
    const float scale = det != 0.0f ? 1.0f / det : 0.0f;
    D3DMATRIX r{};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r.m[row][col] = cofactor[row][col] * scale;
    r._44 = 1.0f;
    return r;
}

}  // namespace

void BuildFixedFunctionConstants(const DeviceState& state, FixedFunctionConstants* constants)
{
    // Zeroing first leaves every light slot past the active lights, and each direction's w, at 0.
    std::memset(constants, 0, sizeof(*constants));
    const D3DMATRIX& view = state.transforms[kTransformView];
    const D3DMATRIX worldView = Multiply(state.transforms[kTransformWorld], view);
    std::memcpy(constants->worldView, worldView.m, sizeof(constants->worldView));
    std::memcpy(constants->projection, state.transforms[kTransformProjection].m, sizeof(constants->projection));
    const D3DMATRIX normal = NormalMatrix(worldView);
    std::memcpy(constants->normalMatrix, normal.m, sizeof(constants->normalMatrix));
    std::memcpy(constants->textureMatrix, state.transforms[kTransformTexture0].m, sizeof(constants->textureMatrix));

    ColourToFloats(state.material.Diffuse, constants->materialDiffuse);
    ColourToFloats(state.material.Ambient, constants->materialAmbient);
    ColourToFloats(state.material.Specular, constants->materialSpecular);
    ColourToFloats(state.material.Emissive, constants->materialEmissive);
    PackedColourToFloats(state.renderStates[D3DRS_AMBIENT], constants->globalAmbient);
    PackedColourToFloats(state.renderStates[D3DRS_TEXTUREFACTOR], constants->textureFactor);

    int index = 0;
    for (const D3DLIGHT9* light : ActiveLights(state)) {
        ColourToFloats(light->Diffuse, constants->lightDiffuse[index]);
        ColourToFloats(light->Specular, constants->lightSpecular[index]);
        ColourToFloats(light->Ambient, constants->lightAmbient[index]);
        // Lighting happens in camera space: the direction turns with the view only.
        const D3DVECTOR& d = light->Direction;
        // Only the view's upper 3 x 3 applies, because translation does not move a direction. An
        // identity view leaves (0, 0, 1) unchanged.
        float x = d.x * view._11 + d.y * view._21 + d.z * view._31;
        float y = d.x * view._12 + d.y * view._22 + d.z * view._32;
        float z = d.x * view._13 + d.y * view._23 + d.z * view._33;
        const float length = std::sqrt(x * x + y * y + z * z);
        // A zero-length direction stays zero rather than being divided.
        if (length > 0.0f) {
            x /= length;
            y /= length;
            z /= length;
        }
        // The direction is stored negated so it points from the surface towards the light, as the
        // shader's toLight expects: (0, 0, 1) becomes (0, 0, -1).
        constants->lightDirection[index][0] = -x;
        constants->lightDirection[index][1] = -y;
        constants->lightDirection[index][2] = -z;
        ++index;
    }

    constants->params[0] = state.material.Power;
    // The low byte of ALPHAREF uses the same 0-255 scale the fragment shader rounds alpha to.
    constants->params[1] = static_cast<float>(state.renderStates[D3DRS_ALPHAREF] & 0xFF);
    const D3DVIEWPORT9& vp = state.viewport;
    constants->viewport[0] = static_cast<float>(vp.X);
    constants->viewport[1] = static_cast<float>(vp.Y);
    // 2 / size turns pixel offsets into NDC steps, so width 800 gives 0.0025. A zero size gives 0
    // instead of a division by zero.
    constants->viewport[2] = vp.Width > 0 ? 2.0f / static_cast<float>(vp.Width) : 0.0f;
    constants->viewport[3] = vp.Height > 0 ? 2.0f / static_cast<float>(vp.Height) : 0.0f;
}

void PackedColourToFloats(D3DCOLOR c, float out[4])
{
    // D3DCOLOR packs ARGB with blue in the low byte, so 0x80FF0000 becomes (1, 0, 0, 0.502).
    out[0] = ((c >> 16) & 0xFF) / 255.0f;
    out[1] = ((c >> 8) & 0xFF) / 255.0f;
    out[2] = (c & 0xFF) / 255.0f;
    out[3] = ((c >> 24) & 0xFF) / 255.0f;
}
