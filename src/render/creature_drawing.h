// The creature in the main pass: its world matrix, its materials and the draw
// list of body halves, fin webs, median fins and the two head spheres, all
// drawn through the effect's cube-map reflection.
#pragma once

#include "platform/d3dx9/d3dx9.h"

struct SceneState;

// T(-localOffset) x Y x B x T(worldPosition): the local frame in the body's
// axes, the body's axes in the room, then moved to the creature's position.
D3DXMATRIX CreatureWorldMatrix(const SceneState& scene);

// The creature's colour, specular with power 50; flat white while the user
// interacts.
D3DMATERIAL9 CreatureMaterial(const SceneState& scene);

// Grey and shiny; the creature's own material while the user interacts.
D3DMATERIAL9 SphereMaterial(const SceneState& scene, const D3DMATERIAL9& creatureMaterial);

// Centres of the two spheres set into the head at ring 9, in the local frame.
void SphereCentres(const SceneState& scene, D3DXVECTOR3* left, D3DXVECTOR3* right);

// Runs every pass of the effect's current technique: the draw list with its
// cull modes, then the spheres, each draw preceded by its "matWorld".
void DrawCreature(IDirect3DDevice9* device, ID3DXEffect* effect, ID3DXMesh* sphereMesh, const SceneState& scene,
                  const D3DXMATRIX& world, const D3DMATERIAL9& creatureMaterial);
