/*
 * Checks rendering a room into a cube map with the emulated ID3DXRenderToEnvMap, and reflecting
 * that map with the program's Cube effect. The fixture makes a renderer and a render-target cube
 * texture of matching size, and expects the last reference to each to go at tear-down. The picture
 * tests fill the room with distinct colours and render the cube through RenderEnvironmentMap. They
 * then read faces back or draw a mirror quad. Other tests pin down what device state BeginCube,
 * Face and End take over and give back, their refusals, and the effect's survival of a device
 * reset.
 */
#include <gmock/gmock.h>

#include "platform/d3dx9/cube_effect_text.h"
#include "platform/d3dx9/device_fixture.h"
#include "platform/d3dx9/room_scene.h"
#include "render/environment_map.h"

namespace {

// Colours are written as 0xRRGGBB with no alpha byte, as the pixel checks compare them.
constexpr uint32_t kRed = 0xFF0000, kOrange = 0xFF8000, kGreen = 0x00FF00, kYellow = 0xFFFF00, kBlue = 0x0000FF,
                   kMagenta = 0xFF00FF, kCyan = 0x00FFFF, kWhite = 0xFFFFFF, kGrey = 0x808080;

// North red|orange, south green|yellow (left|right as seen from inside), east blue, west magenta,
// floor cyan, ceiling grey toward the south and white toward the north.
std::array<RoomPictures::Picture, 6> ColouredRoom()
{
    // The two-coloured walls and ceiling let a check tell left from right and north from south, so
    // a mirrored or turned face fails.
    return {LeftRight(kRed, kOrange), LeftRight(kGreen, kYellow), Flat(kBlue), Flat(kMagenta), Flat(kCyan),
            TopBottom(kWhite, kGrey)};
}

D3DXMATRIX Identity()
{
    D3DXMATRIX identity;
    // A zero translation is the identity matrix.
    D3DXMatrixTranslation(&identity, 0, 0, 0);
    return identity;
}

class EnvironmentMap : public D3DXTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // One mip level and a 16-bit depth buffer. The size must match the cube made next, or
        // BeginCube refuses it.
        ASSERT_EQ(D3DXCreateRenderToEnvMap(device, kTargetSize, 1, D3DFMT_X8R8G8B8, TRUE, D3DFMT_D16, &renderer),
                  D3D_OK);
        ASSERT_EQ(D3DXCreateCubeTexture(device, kTargetSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                        &cube),
                  D3D_OK);
    }

    void TearDown() override
    {
        // These are null when a test has already released them, as the reset test does.
        if (cube != nullptr) {
            EXPECT_EQ(cube->Release(), 0u);
        }
        if (renderer != nullptr) {
            EXPECT_EQ(renderer->Release(), 0u);
        }
        DeviceTest::TearDown();
    }

    std::vector<D3DCOLOR> ReadFace(D3DCUBEMAP_FACES face)
    {
        IDirect3DSurface9* surface = nullptr;
        // GetCubeMapSurface adds a reference, released once the pixels are copied out.
        EXPECT_EQ(cube->GetCubeMapSurface(face, 0, &surface), D3D_OK);
        std::vector<D3DCOLOR> pixels = ReadSurface(surface);
        surface->Release();
        return pixels;
    }

    ID3DXRenderToEnvMap* renderer = nullptr;
    IDirect3DCubeTexture9* cube = nullptr;
};

// With the camera looking along +z and +y up, each face shows the room as seen from the origin
// in that direction, upright and unmirrored as Direct3D lays out cube faces.
TEST_F(EnvironmentMap, EachFaceHoldsTheWallInItsDirection)
{
    RoomPictures room(device, ColouredRoom());
    // With the identity view matrix, the camera looks along +z with +y up.
    ASSERT_EQ(RenderEnvironmentMap(device, renderer, cube, room.textures.data(), RoomQuads(500).data(), Identity()),
              D3D_OK);

    // Each sample point lies well inside its coloured region, indexed as row y, column x. In
    // Direct3D's layout, +X has north (+z) on its left and south on its right, and +Y has south at
    // its top.
    const struct {
        D3DCUBEMAP_FACES face;
        UINT x, y;
        uint32_t colour;
        const char* what;
    } cases[] = {
        {D3DCUBEMAP_FACE_POSITIVE_Z, 32, 128, kRed, "+Z left: north, west part"},
        {D3DCUBEMAP_FACE_POSITIVE_Z, 224, 128, kOrange, "+Z right: north, east part"},
        {D3DCUBEMAP_FACE_POSITIVE_X, 128, 128, kBlue, "+X centre: east"},
        {D3DCUBEMAP_FACE_POSITIVE_X, 64, 16, kWhite, "+X top left: ceiling, north half"},
        {D3DCUBEMAP_FACE_POSITIVE_X, 128, 240, kCyan, "+X bottom: floor"},
        {D3DCUBEMAP_FACE_POSITIVE_X, 8, 128, kOrange, "+X left: north, east part"},
        {D3DCUBEMAP_FACE_POSITIVE_X, 248, 128, kGreen, "+X right: south, east part"},
        {D3DCUBEMAP_FACE_NEGATIVE_X, 128, 128, kMagenta, "-X centre: west"},
        {D3DCUBEMAP_FACE_POSITIVE_Y, 128, 32, kGrey, "+Y top: ceiling, south half"},
        {D3DCUBEMAP_FACE_POSITIVE_Y, 128, 224, kWhite, "+Y bottom: ceiling, north half"},
        {D3DCUBEMAP_FACE_NEGATIVE_Y, 128, 128, kCyan, "-Y centre: floor"},
        {D3DCUBEMAP_FACE_NEGATIVE_Z, 32, 128, kGreen, "-Z left: south, east part"},
        {D3DCUBEMAP_FACE_NEGATIVE_Z, 224, 128, kYellow, "-Z right: south, west part"},
    };
    for (const auto& expected : cases) {
        const std::vector<D3DCOLOR> pixels = ReadFace(expected.face);
        EXPECT_TRUE(ColourNear(pixels[size_t{expected.y} * kTargetSize + expected.x], expected.colour, 16))
            << expected.what;
    }
}

// The map turns with the camera: a camera turned to look east sees the east wall in face +Z.
TEST_F(EnvironmentMap, FacesFollowTheCameraRotation)
{
    RoomPictures room(device, ColouredRoom());
    const D3DXVECTOR3 eye(0, 0, 0), east(1, 0, 0), up(0, 1, 0);
    D3DXMATRIX lookingEast;
    // A look-at from the origin toward +x makes the camera's ahead point east.
    D3DXMatrixLookAtLH(&lookingEast, &eye, &east, &up);
    ASSERT_EQ(RenderEnvironmentMap(device, renderer, cube, room.textures.data(), RoomQuads(500).data(), lookingEast),
              D3D_OK);
    // Face +Z of the map is the camera's ahead, so east fills its centre.
    EXPECT_TRUE(ColourNear(ReadFace(D3DCUBEMAP_FACE_POSITIVE_Z)[128 * kTargetSize + 128], kBlue, 16));
    // Left of the camera is north; the right of that face is toward east.
    const std::vector<D3DCOLOR> left = ReadFace(D3DCUBEMAP_FACE_NEGATIVE_X);
    EXPECT_TRUE(ColourNear(left[128 * kTargetSize + 32], kRed, 16));
    EXPECT_TRUE(ColourNear(left[128 * kTargetSize + 224], kOrange, 16));
}

TEST_F(EnvironmentMap, EndGivesTheDeviceBackItsTargetDepthAndViewport)
{
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* depth = nullptr;
    // The target and depth surface are saved before BeginCube so End's restore can be compared
    // pointer for pointer.
    ASSERT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
    ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
    const D3DVIEWPORT9 small{10, 20, 100, 50, 0.0f, 1.0f};
    // This viewport matches no face, so its return after End can be seen.
    device->SetViewport(&small);

    ASSERT_EQ(renderer->BeginCube(cube), D3D_OK);
    // A second BeginCube before End is refused.
    EXPECT_EQ(renderer->BeginCube(cube), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), "CubeAlreadyBegun");
    // Face switches the viewport to the whole face and the depth surface to the renderer's D16
    // buffer of face size.
    ASSERT_EQ(renderer->Face(D3DCUBEMAP_FACE_NEGATIVE_Y, 0), D3D_OK);
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, kTargetSize);
    EXPECT_EQ(viewport.Height, kTargetSize);
    IDirect3DSurface9* faceDepth = nullptr;
    // GetDepthStencilSurface adds a reference, released after the description is read.
    ASSERT_EQ(device->GetDepthStencilSurface(&faceDepth), D3D_OK);
    D3DSURFACE_DESC desc{};
    faceDepth->GetDesc(&desc);
    EXPECT_EQ(desc.Format, D3DFMT_D16);
    EXPECT_EQ(desc.Width, kTargetSize);
    faceDepth->Release();
    ASSERT_EQ(renderer->End(0), D3D_OK);

    IDirect3DSurface9* targetAfter = nullptr;
    IDirect3DSurface9* depthAfter = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &targetAfter), D3D_OK);
    ASSERT_EQ(device->GetDepthStencilSurface(&depthAfter), D3D_OK);
    EXPECT_EQ(targetAfter, target);
    EXPECT_EQ(depthAfter, depth);
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.X, 10u);
    EXPECT_EQ(viewport.Width, 100u);
    // Each Get added a reference, so all four surfaces are released.
    for (IDirect3DSurface9* surface : {target, depth, targetAfter, depthAfter}) {
        surface->Release();
    }
    // After End, both Face and End need a new BeginCube.
    EXPECT_EQ(renderer->Face(D3DCUBEMAP_FACE_POSITIVE_X, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), "CubeNotBegun");
    EXPECT_EQ(renderer->End(0), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), "CubeNotBegun");
    // The device's own scene can begin again: the renderer closed the one it opened.
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3D_OK);
}

// Inside a face the renderer's depth buffer is in force: a far quad drawn after a near one stays hidden.
TEST_F(EnvironmentMap, FacesAreDrawnWithTheirOwnDepthBuffer)
{
    struct Vertex {
        float x, y, z;
        D3DCOLOR colour;
    };
    // Each quad spans ±50, while at z = 10 the 90-degree view reaches only ±10, so both quads
    // cover the whole face. The vertex order forms a two-triangle strip, and culling is off, so
    // winding does not matter.
    const auto quadAt = [](float z, D3DCOLOR colour) {
        return std::array<Vertex, 4>{
            {{-50, -50, z, colour}, {-50, 50, z, colour}, {50, -50, z, colour}, {50, 50, z, colour}}};
    };
    const auto nearQuad = quadAt(10, 0xFFFF0000);
    const auto farQuad = quadAt(100, 0xFF00FF00);
    const D3DXVECTOR3 eye(0, 0, 0), ahead(0, 0, 1), up(0, 1, 0);
    D3DXMATRIX view, projection;
    D3DXMatrixLookAtLH(&view, &eye, &ahead, &up);
    // The far plane at 1000 keeps the far quad at z = 100 inside the depth range.
    D3DXMatrixPerspectiveFovLH(&projection, 1.5707964f, 1.0f, 0.5f, 1000.0f);
    const D3DXMATRIX identity = Identity();

    ASSERT_EQ(renderer->BeginCube(cube), D3D_OK);
    renderer->Face(D3DCUBEMAP_FACE_POSITIVE_Z, 0);
    // The clear reaches the renderer's depth buffer, because Face has put it in force.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    // Under LESSEQUAL the far quad's greater depth fails against the near quad's, so red stays.
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, nearQuad.data(), sizeof(Vertex));
    // The far quad is drawn second, so only the depth test can keep it out.
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, farQuad.data(), sizeof(Vertex));
    ASSERT_EQ(renderer->End(0), D3D_OK);

    EXPECT_TRUE(ColourNear(ReadFace(D3DCUBEMAP_FACE_POSITIVE_Z)[128 * kTargetSize + 128], 0xFF0000u, 4));
}

TEST_F(EnvironmentMap, RefusesWhatItCannotRenderInto)
{
    IDirect3DCubeTexture9* small = nullptr;
    ASSERT_EQ(D3DXCreateCubeTexture(device, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &small),
              D3D_OK);
    // A 64-sized cube against the renderer's kTargetSize.
    EXPECT_EQ(renderer->BeginCube(small), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), "CubeSizeDiffers");
    EXPECT_EQ(renderer->BeginCube(nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), "NoCubeTexture");
    small->Release();

    // The pointer is seeded non-null so the test sees the failing creation write null.
    ID3DXRenderToEnvMap* other = reinterpret_cast<ID3DXRenderToEnvMap*>(0x1);
    EXPECT_EQ(D3DXCreateRenderToEnvMap(device, 256, 2, D3DFMT_X8R8G8B8, TRUE, D3DFMT_D16, &other), E_NOTIMPL);
    EXPECT_EQ(LastRefusal(), "CubeMipLevelsNotEmulated");
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(D3DXCreateRenderToEnvMap(nullptr, 256, 1, D3DFMT_X8R8G8B8, TRUE, D3DFMT_D16, &other), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), "NoDevice");
}

ID3DXEffect* CreateCubeEffect(IDirect3DDevice9* device)
{
    ID3DXEffect* effect = nullptr;
    EXPECT_EQ(D3DXCreateEffect(device, kCubeEffectText.data(), static_cast<UINT>(kCubeEffectText.size()), nullptr,
                               nullptr, 0, nullptr, &effect, nullptr),
              D3D_OK);
    // On failure the EXPECT records it and null comes back for the caller's ASSERT_NE.
    return effect;
}

// A mirror square 5 units ahead of a camera at the origin that looks along +z,
// drawn with the Cube technique and lit by the ambient level alone.
std::vector<D3DCOLOR> DrawMirror(DeviceTest* test, IDirect3DDevice9* device, ID3DXEffect* effect,
                                 D3DCOLOR ambient = 0xFFFFFFFF)
{
    const D3DXVECTOR3 eye(0, 0, 0), ahead(0, 0, 1), up(0, 1, 0);
    D3DXMATRIX view, projection;
    D3DXMatrixLookAtLH(&view, &eye, &ahead, &up);
    // The mirror at z = 5 spans ±10, more than the ±5 the 90-degree view reaches there, so it
    // fills the target.
    D3DXMatrixPerspectiveFovLH(&projection, 1.5707964f, 1.0f, 1.0f, 100.0f);
    const D3DXMATRIX identity = Identity();
    // The matrices go through the effect's parameters, and Pass puts them on the device.
    effect->SetMatrix("matWorld", &identity);
    effect->SetMatrix("matView", &view);
    effect->SetMatrix("matProject", &projection);

    D3DMATERIAL9 material{};
    // The material has ambient only, with diffuse zero, so the lit colour is the ambient level
    // alone.
    material.Ambient = {1, 1, 1, 1};
    device->SetMaterial(&material);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    // The default white leaves the texel unchanged, and a grey level scales it.
    device->SetRenderState(D3DRS_AMBIENT, ambient);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    struct Vertex {
        D3DXVECTOR3 position;
        D3DXVECTOR3 normal;
    };
    const Vertex mirror[4] = {
        {{-10, -10, 5}, {0, 0, -1}}, {{-10, 10, 5}, {0, 0, -1}}, {{10, -10, 5}, {0, 0, -1}}, {{10, 10, 5}, {0, 0, -1}}};
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    UINT passes = 0;
    // With flags 0, End gives back the states the pass set.
    EXPECT_EQ(effect->Begin(&passes, 0), D3D_OK);
    for (UINT pass = 0; pass < passes; ++pass) {
        effect->Pass(pass);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, mirror, sizeof(Vertex));
    }
    effect->End();
    device->EndScene();
    // ReadBackBuffer belongs to the fixture, which is why the test pointer is passed in.
    return test->ReadBackBuffer();
}

// The mirror shows the wall behind the camera, with left and right swapped as in a mirror.
void ExpectSouthWallMirrored(const std::vector<D3DCOLOR>& pixels, uint32_t left = kYellow, uint32_t right = kGreen)
{
    // Looking south from inside, the wall shows green on the left and yellow on the right (face -Z
    // above); the reflection reverses that.
    EXPECT_TRUE(ColourNear(pixels[128 * kTargetSize + 32], left, 24)) << "left of the mirror";
    EXPECT_TRUE(ColourNear(pixels[128 * kTargetSize + 224], right, 24)) << "right of the mirror";
}

TEST_F(EnvironmentMap, AReflectiveQuadShowsTheWallBehindTheCamera)
{
    RoomPictures room(device, ColouredRoom());
    ASSERT_EQ(RenderEnvironmentMap(device, renderer, cube, room.textures.data(), RoomQuads(500).data(), Identity()),
              D3D_OK);
    ID3DXEffect* effect = CreateCubeEffect(device);
    ASSERT_NE(effect, nullptr);
    effect->SetTexture("texCubeMap", cube);
    // With the white ambient the texel comes through unchanged. The grey 0x808080 next halves each
    // channel: yellow FFFF00 becomes 808000, and green 00FF00 becomes 008000.
    ExpectSouthWallMirrored(DrawMirror(this, device, effect));
    // The texel is multiplied by the lit colour.
    ExpectSouthWallMirrored(DrawMirror(this, device, effect, 0xFF808080), 0x808000, 0x008000);
    EXPECT_EQ(effect->Release(), 0u);
}

// End gives back the texture-coordinate generation, addressing and texture the pass
// changed, so the next frame's room, which sets only the colour operation, draws right.
TEST_F(EnvironmentMap, TheNextFrameAfterTheMirrorCapturesTheRoomAgain)
{
    RoomPictures room(device, ColouredRoom());
    // The quads are built once and reused for both frames.
    const auto quads = RoomQuads(500);
    ID3DXEffect* effect = CreateCubeEffect(device);
    ASSERT_NE(effect, nullptr);
    effect->SetTexture("texCubeMap", cube);
    // The second frame's capture runs after the mirror's pass has changed device state and End has
    // given it back.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_EQ(RenderEnvironmentMap(device, renderer, cube, room.textures.data(), quads.data(), Identity()), D3D_OK);
        ExpectSouthWallMirrored(DrawMirror(this, device, effect));
    }
    // After the second frame, face +Z still shows the north wall's two colours.
    const std::vector<D3DCOLOR> ahead = ReadFace(D3DCUBEMAP_FACE_POSITIVE_Z);
    EXPECT_TRUE(ColourNear(ahead[128 * kTargetSize + 32], kRed, 16));
    EXPECT_TRUE(ColourNear(ahead[128 * kTargetSize + 224], kOrange, 16));
    EXPECT_EQ(effect->Release(), 0u);
}

// Released and made again around a reset as the scene does it, the effect keeps working
// and holds nothing that would block the reset.
TEST_F(EnvironmentMap, TheEffectSurvivesADeviceReset)
{
    RoomPictures room(device, ColouredRoom());
    ID3DXEffect* effect = CreateCubeEffect(device);
    ASSERT_NE(effect, nullptr);
    effect->SetTexture("texCubeMap", cube);
    DrawMirror(this, device, effect);

    // OnLostDevice lets go of the default-pool cube first. The renderer and cube are then released
    // and nulled so TearDown skips them, because Reset needs every default-pool resource gone.
    effect->OnLostDevice();
    renderer->Release();
    renderer = nullptr;
    cube->Release();
    cube = nullptr;
    ASSERT_EQ(device->Reset(&test->params), D3D_OK);

    // After Reset the default-pool objects are made anew and the texture parameter is set again,
    // since the effect dropped the old one when the device was lost.
    effect->OnResetDevice();
    ASSERT_EQ(D3DXCreateRenderToEnvMap(device, kTargetSize, 1, D3DFMT_X8R8G8B8, TRUE, D3DFMT_D16, &renderer), D3D_OK);
    ASSERT_EQ(
        D3DXCreateCubeTexture(device, kTargetSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &cube),
        D3D_OK);
    effect->SetTexture("texCubeMap", cube);
    ASSERT_EQ(RenderEnvironmentMap(device, renderer, cube, room.textures.data(), RoomQuads(500).data(), Identity()),
              D3D_OK);
    ExpectSouthWallMirrored(DrawMirror(this, device, effect));
    EXPECT_EQ(effect->Release(), 0u);
}

}  // namespace
