/*
 * Builds the creature's world matrix and materials from SceneState and draws it through an effect.
 * The draw covers both body sheets as indexed lists, the fin strips with each strip's own culling,
 * the small fins, and then two spheres between the sheets. While userInteracting is 1 the creature
 * is plain white and the spheres use its material. Otherwise the creature is shiny in its own
 * colour and the spheres are shiny grey. DrawCreature takes the world matrix and material as
 * arguments, as CreatureWorldMatrix and CreatureMaterial produce them.
 */
#include "render/creature_drawing.h"

#include "scene/scene_state.h"

namespace {

// The three vectors become the rows of the upper 3x3 block. The matrix has no translation.
D3DXMATRIX Rows(const Vec3& a, const Vec3& b, const Vec3& c)
{
    D3DXMATRIX m{};
    m._11 = a.x, m._12 = a.y, m._13 = a.z;
    m._21 = b.x, m._22 = b.y, m._23 = b.z;
    m._31 = c.x, m._32 = c.y, m._33 = c.z;
    m._44 = 1.0f;
    return m;
}

// Specular power is 50, and emissive stays zero.
D3DMATERIAL9 ShinyMaterial(D3DCOLORVALUE colour, D3DCOLORVALUE specular)
{
    D3DMATERIAL9 material{};
    material.Diffuse = material.Ambient = colour;
    material.Specular = specular;
    material.Power = 50.0f;
    return material;
}

void SetCull(IDirect3DDevice9* device, D3DCULL cull)
{
    device->SetRenderState(D3DRS_CULLMODE, cull);
}

// After a strip drawn with other culling, culling goes back to CCW, so every later draw starts
// from CCW.
void DrawStrip(IDirect3DDevice9* device, const SheetVertex* strip, UINT triangles, D3DCULL cull)
{
    SetCull(device, cull);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, triangles, strip, sizeof(SheetVertex));
    if (cull != D3DCULL_CCW)
        SetCull(device, D3DCULL_CCW);
}

// The triangle count is passed on its own. vertexCount only bounds the range of indices the draw
// may use.
void DrawIndexed(IDirect3DDevice9* device, const SheetVertex* vertices, UINT vertexCount, const uint16_t* indices,
                 UINT triangles)
{
    SetCull(device, D3DCULL_CCW);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, vertexCount, triangles, indices, D3DFMT_INDEX16, vertices,
                                   sizeof(SheetVertex));
}

}  // namespace

// Uses D3DX row vectors, so the leftmost matrix applies first. The steps are: move localOffset to
// the origin, turn by the body's heading in the XZ plane, orient by the world side, up and forward
// axes, then translate to worldPosition.
D3DXMATRIX CreatureWorldMatrix(const SceneState& scene)
{
    D3DXMATRIX toLocal, yaw, body, toRoom, product;
    D3DXMatrixTranslation(&toLocal, -scene.localOffset.x, -scene.localOffset.y, -scene.localOffset.z);
    yaw = Rows({scene.bodySide.x, 0, scene.bodyForward.x}, {0, 1, 0}, {scene.bodySide.z, 0, scene.bodyForward.z});
    body = Rows(scene.worldSide, scene.worldUp, scene.worldForward);
    D3DXMatrixTranslation(&toRoom, scene.worldPosition.x, scene.worldPosition.y, scene.worldPosition.z);
    D3DXMatrixMultiply(&product, &toLocal, &yaw);
    D3DXMatrixMultiply(&product, &product, &body);
    D3DXMatrixMultiply(&product, &product, &toRoom);
    return product;
}

D3DMATERIAL9 CreatureMaterial(const SceneState& scene)
{
    // The white material has no specular colour, so the creature shows no highlight.
    if (scene.userInteracting == 1) {
        D3DMATERIAL9 white{};
        white.Diffuse = white.Ambient = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
        return white;
    }
    const HsvColour& colour = scene.creatureColour;
    D3DCOLORVALUE rgb{colour.r, colour.g, colour.b, 1.0f};
    return ShinyMaterial(rgb, rgb);
}

D3DMATERIAL9 SphereMaterial(const SceneState& scene, const D3DMATERIAL9& creatureMaterial)
{
    if (scene.userInteracting == 1)
        return creatureMaterial;
    return ShinyMaterial({0.6f, 0.6f, 0.6f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
}

// Each sphere sits 60% of the way from the midpoint of the two sheets' vertices to that sheet's
// vertex. Example: p = (-1, 0, 0) and q = (1, 0, 0) give (-0.6, 0, 0) and (0.6, 0, 0).
void SphereCentres(const SceneState& scene, D3DXVECTOR3* left, D3DXVECTOR3* right)
{
    // Ring 9, column 7: 70 degrees down from the top of the ring 2.5 units
    // behind the nose tip.
    constexpr int vertex = 9 * kSheetColumns + 7;
    const Vec3& p = scene.sheetVertsLeft[vertex].position;
    const Vec3& q = scene.sheetVertsRight[vertex].position;
    Vec3 middle = (p + q) * 0.5f;
    *left = middle + 0.6f * (p - middle);
    *right = middle + 0.6f * (q - middle);
}

void DrawCreature(IDirect3DDevice9* device, ID3DXEffect* effect, ID3DXMesh* sphereMesh, const SceneState& scene,
                  const D3DXMATRIX& world, const D3DMATERIAL9& creatureMaterial)
{
    D3DXVECTOR3 sphereCentres[2];
    SphereCentres(scene, &sphereCentres[0], &sphereCentres[1]);

    UINT passes = 0;
    // Each pass draws the whole creature again. matWorld is set back to the body's matrix at the
    // start of every pass, because the sphere loop leaves it on the last sphere.
    effect->Begin(&passes, 0);
    for (UINT pass = 0; pass < passes; ++pass) {
        effect->Pass(pass);
        effect->SetMatrix("matWorld", &world);
        device->SetMaterial(&creatureMaterial);

        DrawIndexed(device, scene.sheetVertsLeft, kSheetVertexCount, scene.sheetIndicesLeft, kSheetIndexCount / 3);
        DrawIndexed(device, scene.sheetVertsRight, kSheetVertexCount, scene.sheetIndicesRight, kSheetIndexCount / 3);
        // Each strip faces outward on one side only; the lower webs, one
        // ridge strip and one rear strip are wound the other way round.
        DrawStrip(device, scene.leftWebUpperStrip, kWebStripVertices - 2, D3DCULL_CCW);
        DrawStrip(device, scene.leftWebLowerStrip, kWebStripVertices - 2, D3DCULL_CW);
        DrawStrip(device, scene.rightWebLowerStrip, kWebStripVertices - 2, D3DCULL_CW);
        DrawStrip(device, scene.rightWebUpperStrip, kWebStripVertices - 2, D3DCULL_CCW);
        DrawStrip(device, scene.ridgeFinStripA, kRidgeStripVertices - 2, D3DCULL_CCW);
        DrawStrip(device, scene.ridgeFinStripB, kRidgeStripVertices - 2, D3DCULL_CW);
        DrawStrip(device, scene.rearFinStripA, kRearStripVertices - 2, D3DCULL_CW);
        DrawStrip(device, scene.rearFinStripB, kRearStripVertices - 2, D3DCULL_CCW);
        // The small fins are a plain triangle list; the triangle count is kSmallFinVertices / 3.
        DrawIndexed(device, scene.smallFinTriangles, kSmallFinVertices, scene.smallFinIndices, kSmallFinVertices / 3);

        // The sphere material replaces the creature's only after all of the body's parts are
        // drawn.
        D3DMATERIAL9 sphereMaterial = SphereMaterial(scene, creatureMaterial);
        device->SetMaterial(&sphereMaterial);
        for (const D3DXVECTOR3& centre : sphereCentres) {
            D3DXMATRIX offset, sphereWorld;
            D3DXMatrixTranslation(&offset, centre.x, centre.y, centre.z);
            // The offset comes before the world matrix, so the sphere centres are in the
            // creature's local space, like the sheet vertices they come from.
            D3DXMatrixMultiply(&sphereWorld, &offset, &world);
            effect->SetMatrix("matWorld", &sphereWorld);
            sphereMesh->DrawSubset(0);
        }
    }
    effect->End();
}
