/*
 * Draws the room into the six cube-map faces from its centre, with each face's view applied after
 * the camera's rotation. It also provides the texture-stage setup the room is drawn with, and a
 * transposed lookup for a map drawn once along the room's axes. RenderEnvironmentMap calls
 * SetRoomTextureStage and DrawRoom for every face, between BeginCube and End.
 */
#include "render/environment_map.h"

#include "scene/device_resources.h"

namespace {

// The direction a face looks from the room's centre and its up vector, as fed to
// D3DXMatrixLookAtLH.
struct CubeFace {
    D3DXVECTOR3 look;
    D3DXVECTOR3 up;
};

// Indexed by the cube-face number.
constexpr CubeFace cubeFaces[6] = {
    {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}},
    {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}},
};

}  // namespace

HRESULT RenderEnvironmentMap(IDirect3DDevice9* device, ID3DXRenderToEnvMap* envMapRenderer,
                             IDirect3DCubeTexture9* cubeMap, IDirect3DTexture9* const wallTextures[6],
                             const WallQuad quads[6], const D3DXMATRIX& viewRotation)
{
    D3DXMATRIX projection;
    // A quarter turn of field of view at aspect 1 makes each face cover exactly its sixth of all
    // directions.
    D3DXMatrixPerspectiveFovLH(&projection, 1.5707964f, 1.0f, 0.5f, 1000.0f);

    HRESULT hr = envMapRenderer->BeginCube(cubeMap);
    // Nothing is drawn and End is not called when the cube cannot begin.
    if (FAILED(hr))
        return hr;

    const D3DXMATRIX identity = UnitMatrix();
    const D3DXVECTOR3 centre(0, 0, 0);
    for (DWORD face = 0; face < 6; ++face) {
        envMapRenderer->Face(static_cast<D3DCUBEMAP_FACES>(face), 0);

        // A room point is first turned as the main camera turns it, then
        // seen by the face.
        D3DXMATRIX faceLook, faceView;
        D3DXMatrixLookAtLH(&faceLook, &centre, &cubeFaces[face].look, &cubeFaces[face].up);
        D3DXMatrixMultiply(&faceView, &viewRotation, &faceLook);
        device->SetTransform(D3DTS_WORLD, &identity);
        device->SetTransform(D3DTS_VIEW, &faceView);
        device->SetTransform(D3DTS_PROJECTION, &projection);

        SetRoomTextureStage(device);
        DrawRoom(device, wallTextures, quads);
    }
    // End's result is not checked; S_OK follows once the cube has begun.
    envMapRenderer->End(0);
    return S_OK;
}

void SetRoomTextureStage(IDirect3DDevice9* device)
{
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
}

D3DXMATRIX RoomAlignedLookup(const D3DXMATRIX& viewRotation)
{
    // A rotation's inverse is its transpose.
    D3DXMATRIX lookup = UnitMatrix();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            lookup.m[row][column] = viewRotation.m[column][row];
    return lookup;
}
