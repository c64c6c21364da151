/*
 * Makes the scene's Direct3D objects and sets the fixed device state the drawing starts from. Wall
 * pictures are found through FindWallPicture in one order that loading and read-ahead share, so
 * decoding runs ahead in the order the loader will ask. The cube map and the state setup depend
 * only on the device, its caps and the back buffer.
 */
#include "scene/device_resources.h"

#include "platform/d3dx9/picture_read_ahead.h"
#include "platform/win32/debug_log.h"
#include "platform/win32/windows.h"

#include <climits>
#include <initializer_list>
#include <string>
#include <vector>

D3DXMATRIX UnitMatrix()
{
    D3DXMATRIX identity{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    return identity;
}

D3DMATERIAL9 MaterialOf(float r, float g, float b, float a)
{
    D3DMATERIAL9 material{};
    material.Diffuse = material.Ambient = D3DCOLORVALUE{r, g, b, a};
    return material;
}

HRESULT ProgramFolderPrefix(std::string* prefix)
{
    char path[PATH_MAX];
    // GetModuleFileNameA returns the full buffer size when it has to cut the path, hence the >=
    // test.
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    // A path cut short would name some other folder.
    if (length == 0 || length >= sizeof path)
        return E_FAIL;
    *prefix = path;
    // '/' never occurs inside a multi-byte UTF-8 character, so the last one
    // found byte by byte is the last separator.
    if (const size_t separator = prefix->rfind('/'); separator != std::string::npos)
        prefix->resize(separator + 1);
    return S_OK;
}

namespace {

// West is read before east.
constexpr int wallLoadOrder[6] = {0, 1, 3, 2, 4, 5};

// One line on stderr, once however often it is looked for: the file and every
// folder it was looked for in.
void ReportMissing(const WallPictureFolders& folders, const char* fileName)
{
    std::string folderList;
    // Only non-empty folders appear, each after a space, in the order user, program, data.
    for (const std::string* folder : {&folders.user, &folders.program, &folders.data}) {
        if (!folder->empty())
            folderList += " " + *folder;
    }
    LogLineOnce("%s: missing (looked in%s)", fileName, folderList.c_str());
}

}  // namespace

HRESULT LoadWallTextures(IDirect3DDevice9* device, const WallPictureFolders& folders,
                         IDirect3DTexture9* wallTextures[6])
{
    for (int wall : wallLoadOrder) {
        const std::optional<std::string> path = FindWallPicture(folders, wallPictureFiles[wall]);
        if (!path) {
            ReportMissing(folders, wallPictureFiles[wall]);
            return E_FAIL;
        }
        // The loader itself names the file and the reason when it fails.
        if (FAILED(D3DXCreateTextureFromFileA(device, path->c_str(), &wallTextures[wall])))
            return E_FAIL;
    }
    return S_OK;
}

void ReadWallPicturesAhead(const WallPictureFolders& folders)
{
    std::vector<std::string> paths;
    for (int wall : wallLoadOrder) {
        // A picture that is not found is simply left out, so the read-ahead list can hold fewer
        // than six paths.
        if (const std::optional<std::string> path = FindWallPicture(folders, wallPictureFiles[wall]))
            paths.push_back(*path);
    }
    ReadPicturesAhead(paths);
}

HRESULT CreateCubeMap(IDirect3DDevice9* device, const D3DCAPS9& caps, D3DFORMAT format, IDirect3DCubeTexture9** cubeMap)
{
    *cubeMap = nullptr;
    if (caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP) {
        // The cube map is 256 texels with one level in the default pool. The first try asks for a
        // render target and the second for plain usage.
        if (FAILED(D3DXCreateCubeTexture(device, 256, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, cubeMap)) &&
            FAILED(D3DXCreateCubeTexture(device, 256, 1, 0, format, D3DPOOL_DEFAULT, cubeMap)))
            *cubeMap = nullptr;
    }
    return *cubeMap != nullptr ? S_OK : E_FAIL;
}

void SetSceneDeviceState(IDirect3DDevice9* device, const D3DSURFACE_DESC& backBuffer)
{
    D3DMATERIAL9 material = MaterialOf(1.0f, 0.0f, 0.0f, 1.0f);
    device->SetMaterial(&material);

    // Stage 0 multiplies the texture's colour and alpha by the lit diffuse colour, so the red
    // material tints what is drawn.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);

    device->SetRenderState(D3DRS_DITHERENABLE, FALSE);
    device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);

    // The drawing replaces view and projection every frame.
    const D3DXMATRIX identity = UnitMatrix();
    device->SetTransform(D3DTS_WORLD, &identity);
    // The eye sits 5 units back on -z, looks at the origin with y up, and has a 45-degree field of
    // view, a near plane at 5 and a far plane at 500.
    D3DXVECTOR3 eye(0.0f, 0.0f, -5.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX view, projection;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    device->SetTransform(D3DTS_VIEW, &view);
    // A 640 by 480 back buffer gives an aspect of 1.333.
    float aspect = static_cast<float>(backBuffer.Width) / static_cast<float>(backBuffer.Height);
    D3DXMatrixPerspectiveFovLH(&projection, 3.14159265f / 4.0f, aspect, 5.0f, 500.0f);
    device->SetTransform(D3DTS_PROJECTION, &projection);

    // Two grey directional lights from opposite sides; the directions are
    // left unnormalised as the lighting takes them.
    const D3DVECTOR directions[2] = {{0.707f, -0.5f, 0.707f}, {-0.707f, -0.5f, -0.707f}};
    for (DWORD i = 0; i < 2; ++i) {
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = light.Specular = D3DCOLORVALUE{0.6f, 0.6f, 0.6f, 0.0f};
        light.Direction = directions[i];
        device->SetLight(i, &light);
    }
    // Setting a light does not switch it on, so both lights are enabled and lighting is turned on
    // for the material to take effect.
    device->LightEnable(0, TRUE);
    device->LightEnable(1, TRUE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
}
