// The environment-map pass: the room alone, rendered from its centre into the
// six faces of the cube map, the faces turned with the main camera so that
// camera-space reflection vectors find what they point at.
#pragma once

#include "platform/d3dx9/d3dx9.h"
#include "render/room.h"

// The renderer's failure code when the pass cannot begin, else S_OK. Leaves
// texture stage 0 selecting the texture alone with linear filtering and
// wrapped addressing, which the room of the main pass is drawn with.
HRESULT RenderEnvironmentMap(IDirect3DDevice9* device, ID3DXRenderToEnvMap* envMapRenderer,
                             IDirect3DCubeTexture9* cubeMap, IDirect3DTexture9* const wallTextures[6],
                             const WallQuad quads[6], const D3DXMATRIX& viewRotation);

// Texture stage 0 as the room is drawn: the picture alone, linear, wrapped.
void SetRoomTextureStage(IDirect3DDevice9* device);

// For a map drawn once along the room's own axes: the texture transform that
// turns camera-space reflection vectors back into the room's axes.
D3DXMATRIX RoomAlignedLookup(const D3DXMATRIX& viewRotation);
