// The scene's device objects and the fixed device state the drawing starts
// from: the room's pictures, the cube map the creature reflects, the material,
// texture stage, sampler, render states, transforms and the two lights.
// The application object owns the objects; these calls make and set them.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9.h"
#include "scene/wall_picture_lookup.h"

// The room's pictures in the order of wallTextures: north, south, east, west,
// floor, ceiling.
inline constexpr const char* wallPictureFiles[6] = {"kita.jpg",  "minami.jpg", "higashi.jpg",
                                                    "nishi.jpg", "yuka.jpg",   "tenjo.jpg"};

// The identity: no move, no turn.
D3DXMATRIX UnitMatrix();

// Every field 0, then diffuse and ambient (r, g, b, a).
D3DMATERIAL9 MaterialOf(float r, float g, float b, float a);

// The folder of the running program, ending in its separator. E_FAIL when the
// program's path cannot be read whole. A path without a separator is kept as
// it is.
HRESULT ProgramFolderPrefix(std::string* prefix);

// Loads the six pictures, each from the first of the folders that holds it, in
// the order north, south, west, east, floor, ceiling. The first failure (a
// missing or unreadable file) returns E_FAIL and
// says on stderr which file and why; what was loaded before stays in
// wallTextures for the caller to release.
HRESULT LoadWallTextures(IDirect3DDevice9* device, const WallPictureFolders& folders,
                         IDirect3DTexture9* wallTextures[6]);

// Starts decoding the six pictures that LoadWallTextures will load, in its
// order, on a thread of their own: the device and the window start meanwhile.
// A missing picture is left for LoadWallTextures to report.
void ReadWallPicturesAhead(const WallPictureFolders& folders);

// A 256-texel render-target cube map in the back buffer's format, or, when
// the device refuses that, a plain one; E_FAIL without cube-texture support
// or when both attempts fail.
HRESULT CreateCubeMap(IDirect3DDevice9* device, const D3DCAPS9& caps, D3DFORMAT format,
                      IDirect3DCubeTexture9** cubeMap);

// The red material, texture stage 0 and sampler 0, dithering off, specular,
// depth test and normalised normals on, the start transforms for the back
// buffer's aspect, and the two directional lights switched on.
void SetSceneDeviceState(IDirect3DDevice9* device, const D3DSURFACE_DESC& backBuffer);

// Releases a COM-style object if there is one and forgets it.
template <typename T>
void ReleaseAndClear(T*& object)
{
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}
