// State blocks: recording leaves the device alone, Apply restores what was
// recorded and nothing else, Capture takes the device's current values.
#include "d3d9_test_support.h"

namespace {

// Returns one render state's current value; value starts at 0, which is what comes back if
// GetRenderState leaves it unwritten.
DWORD RenderState(IDirect3DDevice9* device, D3DRENDERSTATETYPE state)
{
    DWORD value = 0;
    device->GetRenderState(state, &value);
    return value;
}

TEST_F(DeviceTest, RecordedBlockRestoresOnlyItsStates)
{
    ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHAREF, 0x08);
    D3DMATRIX view = {};
    // Twos on the diagonal differ from an identity view, so reading 2.0 from _22 after Apply shows
    // the matrix came from the block.
    view._11 = view._22 = view._33 = view._44 = 2.0f;
    device->SetTransform(D3DTS_VIEW, &view);
    // A second BeginStateBlock while recording is refused and logs its reason, and recording goes
    // on: the EndStateBlock below still succeeds and returns the block.
    EXPECT_EQ(device->BeginStateBlock(), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), "StateBlockWhileRecording");
    IDirect3DStateBlock9* block = nullptr;
    ASSERT_EQ(device->EndStateBlock(&block), D3D_OK);

    // Recording did not touch the device.
    EXPECT_EQ(RenderState(device, D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
    // CULLMODE is still CCW and ALPHAREF still 0, so the setters called while recording changed
    // only the block.
    EXPECT_EQ(RenderState(device, D3DRS_ALPHAREF), 0u);

    // ZFUNC is set after recording and is not in the block, so it must still read ALWAYS after
    // Apply; that shows Apply writes only the recorded states.
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    ASSERT_EQ(block->Apply(), D3D_OK);
    EXPECT_EQ(RenderState(device, D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(RenderState(device, D3DRS_ALPHAREF), 0x08u);
    EXPECT_EQ(RenderState(device, D3DRS_ZFUNC), static_cast<DWORD>(D3DCMP_ALWAYS));
    D3DMATRIX applied{};
    device->GetTransform(D3DTS_VIEW, &applied);
    EXPECT_EQ(applied._22, 2.0f);
    // Release returning 0 shows the test held the block's only reference.
    EXPECT_EQ(block->Release(), 0u);
}

TEST_F(DeviceTest, CaptureThenApplyRestoresTheCallersStates)
{
    // The font's pattern: a saved block and a drawing block with the same states.
    IDirect3DTexture9* glyphs = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &glyphs, nullptr), D3D_OK);
    IDirect3DStateBlock9* blocks[2] = {};
    // By reference, so EndStateBlock writes into each array slot; the two passes record the same
    // five setters into two blocks.
    for (IDirect3DStateBlock9*& block : blocks) {
        device->BeginStateBlock();
        device->SetTexture(0, glyphs);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        // Recording LightEnable puts light 0's enabled flag in both blocks, so the Capture below
        // stores the TRUE set after recording, and saved->Apply turns the light back on.
        device->LightEnable(0, FALSE);
        device->EndStateBlock(&block);
    }
    IDirect3DStateBlock9* saved = blocks[0];
    IDirect3DStateBlock9* draw = blocks[1];

    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 0};
    light.Direction = {0, -1, 0};
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);

    // Capture overwrites only the states the block recorded with the device's current values, here
    // alpha blending off, depth on, light 0 enabled and COLOROP SELECTARG1, while draw keeps the
    // values recorded above.
    ASSERT_EQ(saved->Capture(), D3D_OK);
    ASSERT_EQ(draw->Apply(), D3D_OK);
    EXPECT_EQ(RenderState(device, D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(RenderState(device, D3DRS_ZENABLE), static_cast<DWORD>(FALSE));
    // Applying saved undoes draw's values: ALPHABLENDENABLE returns from TRUE to FALSE and ZENABLE
    // from FALSE to D3DZB_TRUE.
    ASSERT_EQ(saved->Apply(), D3D_OK);
    EXPECT_EQ(RenderState(device, D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(FALSE));
    EXPECT_EQ(RenderState(device, D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));

    // The light came back enabled: a lit quad facing it is brighter than ambient alone.
    D3DMATERIAL9 material{};
    material.Diffuse = {1, 1, 1, 1};
    device->SetMaterial(&material);
    device->SetTexture(0, nullptr);
    // Clearing to 0 leaves a black background, so a centre pixel that stayed dark would mean the
    // light was not restored.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    struct Vertex {
        float x, y, z, nx, ny, nz;
    };
    // Each normal is (0, 1, 0) and the light shines along (0, -1, 0), so the quad faces it head-on
    // and a white material gives full white diffuse.
    const Vertex quad[4] = {
        {-1, -1, 0.5f, 0, 1, 0}, {-1, 1, 0.5f, 0, 1, 0}, {1, -1, 0.5f, 0, 1, 0}, {1, 1, 0.5f, 0, 1, 0}};
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    // COLOROP is SELECTARG1 again after saved->Apply, so pointing ARG1 at the diffuse colour makes
    // the pixel show the lit vertex colour alone.
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
    EXPECT_COLOUR(Pixel(kSize / 2, kSize / 2), 0xFFFFFFFF);

    EXPECT_EQ(saved->Release(), 0u);
    EXPECT_EQ(draw->Release(), 0u);
    EXPECT_EQ(glyphs->Release(), 0u);
}

// The texture is released while a block still names it, and Release returning 0 shows the block
// holds no counted reference; Apply and a draw must still succeed.
TEST_F(DeviceTest, ReleasedTextureLeavesBlocksHarmless)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    IDirect3DStateBlock9* block = nullptr;
    device->BeginStateBlock();
    device->SetTexture(0, texture);
    device->EndStateBlock(&block);
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(block->Apply(), D3D_OK);
    struct Vertex {
        float x, y, z, rhw;
    };
    // Pretransformed positions with rhw 1 cover the top-left 8 by 8 pixels in screen space.
    const Vertex quad[4] = {{0, 8, 0.5f, 1}, {0, 0, 0.5f, 1}, {8, 8, 0.5f, 1}, {8, 0, 0.5f, 1}};
    device->SetFVF(D3DFVF_XYZRHW);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
    EXPECT_EQ(block->Release(), 0u);
}

TEST_F(DeviceTest, CreatedBlockHoldsEverything)
{
    device->SetRenderState(D3DRS_AMBIENT, 0x00757575);
    IDirect3DStateBlock9* block = nullptr;
    // A D3DSBT_ALL block takes every value at creation, including ambient 0x00757575 and
    // LIGHTING's value at that moment, TRUE.
    ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &block), D3D_OK);
    device->SetRenderState(D3DRS_AMBIENT, 0x00FFFFFF);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Apply puts back both later changes: ambient returns from 0x00FFFFFF to 0x00757575, and
    // LIGHTING from FALSE to TRUE.
    block->Apply();
    EXPECT_EQ(RenderState(device, D3DRS_AMBIENT), 0x00757575u);
    EXPECT_EQ(RenderState(device, D3DRS_LIGHTING), static_cast<DWORD>(TRUE));
    EXPECT_EQ(block->Release(), 0u);
    // Only the all-state type is accepted here; a pixel-state block is refused and the reason is
    // logged.
    EXPECT_EQ(device->CreateStateBlock(D3DSBT_PIXELSTATE, &block), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), "StateBlockTypeUnsupported");
}

}  // namespace
