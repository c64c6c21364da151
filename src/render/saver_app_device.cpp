// The scene's device hooks: what survives a reset is made in
// CreateDeviceObjects, the cube map, its renderer and all device state in
// AcquireVolatileObjects; each release tolerates what was never made.
#include "render/saver_app.h"

#include "platform/d3dx9/picture_load_listener.h"
#include "platform/win32/close_signals.h"
#include "render/environment_map.h"
#include "resources/effect_text.h"
#include "scene/device_resources.h"
#include "scene/scene_state.h"

#include <optional>

HRESULT SaverApp::CheckDeviceCaps(D3DCAPS9*, DWORD, D3DFORMAT)
{
    return S_OK;
}

HRESULT SaverApp::CreateDeviceObjects()
{
    HRESULT hr;
    if (FAILED(hr = D3DXCreateSphere(device, 0.6f, 36, 18, &sphereMesh, nullptr)))
        return hr;
    std::string prefix;
    if (FAILED(ProgramFolderPrefix(&prefix)))
        return E_FAIL;
    {
        // Large pictures take seconds to read, with no message loop to take a
        // request meanwhile: run mode listens while they decode; in host mode,
        // where the host ends it, a close signal ends it as the signal would.
        std::optional<CloseSignalsEndAtOnce> signalsEndTheLoad;
        if (hosted)
            signalsEndTheLoad.emplace();
        else
            SetPictureLoadListener(ListenWhileLoading);
        const HRESULT loaded = LoadWallTextures(device, WallPictureFoldersOf(prefix), wallTextures);
        SetPictureLoadListener(nullptr);
        if (FAILED(loaded))
            return E_FAIL;
    }
    if (FAILED(D3DXCreateEffect(device, effectText, effectTextLength, nullptr, nullptr, 0, nullptr, &effect, nullptr)))
        return E_FAIL;
    return S_OK;
}

HRESULT SaverApp::AcquireVolatileObjects()
{
    effect->OnResetDevice();
    if (FAILED(D3DXCreateRenderToEnvMap(device, 256, 1, backBufferDesc.Format, TRUE, D3DFMT_D16, &envMapRenderer)))
        return E_FAIL;
    // Without the cube map there is nothing to reflect and no other way to draw.
    if (FAILED(CreateCubeMap(device, caps, backBufferDesc.Format, &cubeMap)))
        return E_FAIL;
    effect->SetTexture("texCubeMap", cubeMap);
    effect->SetTechnique("Cube");
    SetWindowTextA(window, "CubeMap: Environment cube-mapping");
    if (environmentMapDrawnOnce && FAILED(DrawRoomAlignedEnvironmentMap()))
        return E_FAIL;

    SetSceneDeviceState(device, backBufferDesc);
    // The first step after a start or reset must see no pointer motion.
    CentrePointer(sceneState);
    if (fontMade)
        font->AcquireVolatileObjects();
    return S_OK;
}

HRESULT SaverApp::DrawRoomAlignedEnvironmentMap()
{
    // Pictures change only with a new device, and a reset empties the map:
    // either way this runs again. The device state it leaves is set anew after.
    WallQuad quads[6];
    BuildWallQuads(sceneState.roomSize, quads);
    return RenderEnvironmentMap(device, envMapRenderer, cubeMap, wallTextures, quads, UnitMatrix());
}

HRESULT SaverApp::ReleaseVolatileObjects()
{
    if (font != nullptr)
        font->ReleaseVolatileObjects();
    if (effect != nullptr)
        effect->OnLostDevice();
    ReleaseAndClear(envMapRenderer);
    ReleaseAndClear(cubeMap);
    return S_OK;
}

HRESULT SaverApp::DestroyDeviceObjects()
{
    if (font != nullptr)
        font->DestroyDeviceObjects();
    fontMade = false;
    ReleaseAndClear(sphereMesh);
    ReleaseAndClear(effect);
    for (IDirect3DTexture9*& texture : wallTextures)
        ReleaseAndClear(texture);
    return S_OK;
}

HRESULT SaverApp::ShutdownScene()
{
    // The close puts the pointer back where it was, after this.
    pointer->Release();
    delete font;
    font = nullptr;
    FreeInputManager();
    return S_OK;
}
