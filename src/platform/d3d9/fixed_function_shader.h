// The fixed-function pipeline as GLSL: a small canonical key says what a draw
// needs (vertex layout, lighting, texture stage 0, texture-coordinate
// generation, alpha test), and pure functions turn device state into a key
// and a key into vertex and fragment shader sources. Values that only change
// numbers (matrices, lights, material) are uniforms, never part of the key.
#pragma once

#include <cstdint>
#include <string>

#include "platform/d3d9/d3d9_device_state.h"

enum class TextureKind : uint8_t { None, Texture2D, Cube };
enum class TexGen : uint8_t { PassThrough, CameraSpaceNormal, CameraSpacePosition, CameraSpaceReflection };
enum class ColourSource : uint8_t { Material, VertexDiffuse, VertexSpecular };

struct FixedFunctionKey {
    bool pretransformed = false;
    bool hasNormal = false;
    bool hasDiffuse = false;
    bool hasSpecular = false;
    uint8_t texCoordSize = 0;  // components read from the vertex; 0 when none is used

    bool lighting = false;
    uint8_t lightCount = 0;  // enabled directional lights
    bool localViewer = false;
    bool normalizeNormals = false;
    ColourSource diffuseSource = ColourSource::Material;
    ColourSource ambientSource = ColourSource::Material;
    ColourSource specularSource = ColourSource::Material;
    ColourSource emissiveSource = ColourSource::Material;
    bool specular = false;  // specular colour added after the texture stage

    TexGen texGen = TexGen::PassThrough;
    uint8_t texTransformCount = 0;  // 0: no texture matrix
    bool texProjected = false;
    TextureKind texture = TextureKind::None;
    uint8_t colourOp = D3DTOP_DISABLE;
    uint8_t colourArg1 = 0;
    uint8_t colourArg2 = 0;
    uint8_t alphaOp = D3DTOP_DISABLE;
    uint8_t alphaArg1 = 0;
    uint8_t alphaArg2 = 0;
    uint8_t alphaFunc = 0;  // D3DCMPFUNC, 0 when the alpha test is off

    auto operator<=>(const FixedFunctionKey&) const = default;
};

// The attributes a vertex format gives, as offsets into one vertex; -1 when absent.
struct VertexLayout {
    int position = -1;
    int positionSize = 0;  // 3 for XYZ, 4 for XYZRHW
    int normal = -1;
    int diffuse = -1;
    int specular = -1;
    int texCoord = -1;  // the set stage 0 reads
    int texCoordSize = 0;
    UINT minimumStride = 0;

    auto operator<=>(const VertexLayout&) const = default;
};

// Attribute locations shared by the generated shaders and the GL backend.
enum VertexAttribute : unsigned {
    kAttribPosition = 0,
    kAttribNormal,
    kAttribDiffuse,
    kAttribSpecular,
    kAttribTexCoord
};

// The vertex layout of an FVF with stage 0 reading texture-coordinate set
// `texCoordIndex`; false for formats the layer does not draw (blend weights,
// point size, no position).
bool VertexLayoutOf(DWORD fvf, DWORD texCoordIndex, VertexLayout* layout);

// The canonical key for drawing with `fvf` under `state`, with the texture
// bound to stage 0 being of kind `boundTexture`. False when the state asks
// for an operation or argument outside the emulated subset.
bool BuildFixedFunctionKey(const DeviceState& state, DWORD fvf, TextureKind boundTexture, FixedFunctionKey* key);

std::string FixedFunctionVertexShader(const FixedFunctionKey& key);
std::string FixedFunctionFragmentShader(const FixedFunctionKey& key);

// The uniform block both shaders declare, binding point 0, std140; the GL
// backend fills it from FixedFunctionConstants.
struct FixedFunctionConstants {
    float worldView[16];  // Direct3D row-major memory, read by GLSL as the transpose
    float projection[16];
    float normalMatrix[16];  // inverse transpose of world x view, upper 3 x 3
    float textureMatrix[16];
    float materialDiffuse[4];
    float materialAmbient[4];
    float materialSpecular[4];
    float materialEmissive[4];
    float globalAmbient[4];
    float lightDiffuse[kMaxActiveLights][4];
    float lightSpecular[kMaxActiveLights][4];
    float lightAmbient[kMaxActiveLights][4];
    float lightDirection[kMaxActiveLights][4];  // towards the light, camera space, unit length
    float textureFactor[4];
    float params[4];    // material power, alpha reference 0..255, clip-space y scale (the GL backend's)
    float viewport[4];  // x, y, 2 / width, 2 / height: where pre-transformed vertices land
};

// Fills the constants for a draw under `state`.
void BuildFixedFunctionConstants(const DeviceState& state, FixedFunctionConstants* constants);

// A D3DCOLOR's channels as 0..1, in OpenGL's order: red, green, blue, alpha.
void PackedColourToFloats(D3DCOLOR c, float out[4]);
