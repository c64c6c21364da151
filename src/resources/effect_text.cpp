// The effect text handed to the effect compiler: technique "Cube" reflects the
// room through the cube map with fixed-function states; "Sphere" is never chosen.
#include "resources/effect_text.h"

// Technique Cube uses no vertex shader. It takes the fixed-function transforms from matWorld,
// matView and matProject and generates three-component texture coordinates from the camera-space
// reflection vector. It then multiplies the cube-map sample by the diffuse colour. The parameter
// names are the strings the draw and device code pass to SetMatrix and SetTexture, so any rename
// must be made in both places.
const char effectText[] = R"fx(textureCUBE texCubeMap;
texture texSphereMap;
matrix matWorld;
matrix matView;
matrix matProject;
matrix matWorldView;
technique Cube
{
pass P0
{
VertexShader = null;
WorldTransform[0] = <matWorld>;
ViewTransform = <matView>;
ProjectionTransform = <matProject>;
Texture[0] = <texCubeMap>;
MinFilter[0] = Linear;
MagFilter[0] = Linear;
AddressU[0] = Clamp;
AddressV[0] = Clamp;
AddressW[0] = Clamp;
ColorOp[0] = Modulate;
ColorArg1[0] = Texture;
ColorArg2[0] = Diffuse;
TexCoordIndex[0] = CameraSpaceReflectionVector;
TextureTransformFlags[0] = Count3;
}
}
technique Sphere
{
pass P0
{
VertexShader =
decl
{
}
asm
{
vs.1.1
def c64, 0.25f, 0.5f, 1.0f, -1.0f
dcl_position v0
dcl_normal v1
m4x4 r0, v0, c0
m3x3 r1.xyz, v1, c0
mov r1.w, c64.z
mov r2, -r0
dp3 r3, r2, r2
rsq r3, r3.w
mul r2, r2, r3
dp3 r3, r1, r2
mul r1, r1, r3
add r1, r1, r1
add r3, r1, -r2
mad r4.w, -r3.z, c64.y, c64.y
rsq r4, r4.w
mul r4, r3, r4
mad r4, r4, c64.x, c64.y
m4x4 oPos, r0, c4
mul oT0.xy, r4.xy, c64.zw
mov oT0.zw, c64.z
};
VertexShaderConstant4[0] = <matWorldView>;
VertexShaderConstant4[4] = <matProject>;
Texture[0] = <texSphereMap>;
AddressU[0] = Wrap;
AddressV[0] = Wrap;
MinFilter[0] = Linear;
MagFilter[0] = Linear;
ColorOp[0] = SelectArg1;
ColorArg1[0] = Texture;
}
}
)fx";

// The literal's size counts its terminator, hence the minus one.
static_assert(sizeof(effectText) - 1 == effectTextLength, "the compiler is given the text without its terminator");
