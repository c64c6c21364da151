// The draw hook: camera, environment map, room, colour, creature, overlay.
#include "render/saver_app.h"

#include "render/camera.h"
#include "render/creature_colour.h"
#include "render/creature_drawing.h"
#include "render/environment_map.h"
#include "render/room.h"
#include "scene/device_resources.h"
#include "scene/scene_state.h"

#include <cstdio>

HRESULT SaverApp::DrawFrame()
{
    SceneState& scene = sceneState;
    device->SetRenderState(D3DRS_AMBIENT, 0x00757575);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    scene.drawFadeClock += 1.0f / 60.0f;

    UpdateFollowPoint(scene);
    InitFirstDraw(scene);
    const D3DXVECTOR3 eye = DirectCamera(scene);
    const CameraMatrices camera = BuildCameraMatrices(scene, eye, backBufferDesc.Width, backBufferDesc.Height);

    WallQuad quads[6];
    BuildWallQuads(scene.roomSize, quads);
    if (environmentMapDrawnOnce) {
        const D3DXMATRIX lookup = RoomAlignedLookup(camera.viewRotation);
        device->SetTransform(D3DTS_TEXTURE0, &lookup);
        SetRoomTextureStage(device);
    } else {
        const HRESULT hr =
            RenderEnvironmentMap(device, envMapRenderer, cubeMap, wallTextures, quads, camera.viewRotation);
        if (FAILED(hr))
            return hr;
    }

    device->SetTransform(D3DTS_VIEW, &camera.view);
    device->SetTransform(D3DTS_PROJECTION, &camera.projection);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x000000FF, 1.0f, 0);
    if (FAILED(device->BeginScene()))
        return S_OK;
    const D3DXMATRIX identity = UnitMatrix();
    device->SetTransform(D3DTS_WORLD, &identity);
    DrawRoom(device, wallTextures, quads);

    const D3DXMATRIX world = CreatureWorldMatrix(scene);
    effect->SetMatrix("matWorld", &world);
    effect->SetMatrix("matView", &camera.view);
    effect->SetMatrix("matProject", &camera.projection);

    UpdateCreatureColour(scene);
    const D3DMATERIAL9 creatureMaterial = CreatureMaterial(scene);
    if (scene.userInteracting == 1) {
        // Flat white and unlit while the user holds the creature.
        device->LightEnable(0, FALSE);
        device->LightEnable(1, FALSE);
        device->SetRenderState(D3DRS_AMBIENT, 0x00FFFFFF);
    }
    // The effect generates the cube-map coordinates; the vertices' own
    // texture coordinates are skipped over by the 32-byte stride.
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    DrawCreature(device, effect, sphereMesh, scene, world, creatureMaterial);

    DrawStatsOverlay();
    device->EndScene();
    return S_OK;
}

HRESULT SaverApp::DrawStatsOverlay()
{
    if (!sceneState.showStats || font == nullptr)
        return S_OK;
    // Made when first shown: finding the face and drawing its glyphs would
    // otherwise delay every start, for a line most runs never show.
    if (!fontMade) {
        if (FAILED(font->CreateDeviceObjects(device))) {
            font->DestroyDeviceObjects();
            return S_OK;
        }
        font->AcquireVolatileObjects();
        fontMade = true;
    }
    char text[80];
    std::snprintf(text, sizeof text, "%.79s", frameStats);
    font->DrawString(2.0f, 0.0f, 0xFFFFFF00, text);
    return S_OK;
}
