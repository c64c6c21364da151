/*
 * Checks the emulated D3DXCreateSphere mesh: its counts and vertex layout, its lock rules, the
 * arguments creation refuses, and drawing with fixed-function lighting read back from the render
 * target. Each test gets a sphere of radius 0.6 with 36 slices and 18 stacks, whose last reference
 * must go at tear-down. DrawSphere sets up the whole frame, so each drawing test varies only the
 * cull mode.
 */
#include <cmath>

#include <gmock/gmock.h>

#include "platform/d3dx9/device_fixture.h"

namespace {

class SphereMesh : public D3DXTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // The counts checked in DescribesItself follow from the 36 slices and 18 stacks.
        ASSERT_EQ(D3DXCreateSphere(device, 0.6f, 36, 18, &mesh, nullptr), D3D_OK);
    }

    void TearDown() override
    {
        if (mesh != nullptr) {
            EXPECT_EQ(mesh->Release(), 0u);
        }
        DeviceTest::TearDown();
    }

    // The sphere 3 units ahead of a camera with a 90-degree view, lit from the camera
    // by one white light over a dim ambient level, on a blue background.
    std::vector<D3DCOLOR> DrawSphere(D3DCULL cull)
    {
        const D3DXVECTOR3 eye(0, 0, 0), ahead(0, 0, 1), up(0, 1, 0);
        D3DXMATRIX world, view, projection;
        D3DXMatrixTranslation(&world, 0, 0, 3);
        D3DXMatrixLookAtLH(&view, &eye, &ahead, &up);
        // With the sphere 3 units away, the near plane at 0.5 and the far plane at 100 hold all of
        // it in the depth range.
        D3DXMatrixPerspectiveFovLH(&projection, 1.5707964f, 1.0f, 0.5f, 100.0f);
        device->SetTransform(D3DTS_WORLD, &world);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);

        D3DMATERIAL9 material{};
        material.Diffuse = material.Ambient = {1, 1, 1, 1};
        device->SetMaterial(&material);
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1, 1, 1, 0};
        // The light travels along +z, away from the camera. So surfaces whose normals face the
        // camera get the full diffuse white, and those facing +z get none.
        light.Direction = {0, 0, 1};
        device->SetLight(0, &light);
        device->LightEnable(0, TRUE);
        device->SetRenderState(D3DRS_LIGHTING, TRUE);
        // Ambient 0x404040 times the white material ambient is the colour of any surface the light
        // misses.
        device->SetRenderState(D3DRS_AMBIENT, 0x00404040);
        device->SetRenderState(D3DRS_CULLMODE, cull);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        // The colour comes straight from the lit vertex colour, with no texture involved.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);

        // The background is pure blue, so sphere pixels can be told apart by their red channel.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        EXPECT_EQ(mesh->DrawSubset(0), D3D_OK);
        EXPECT_EQ(mesh->DrawSubset(1), D3D_OK);  // no such subset: nothing drawn
        device->EndScene();
        return ReadBackBuffer();
    }

    ID3DXMesh* mesh = nullptr;
};

TEST_F(SphereMesh, DescribesItself)
{
    // Two pole vertices plus 17 rings of 36 give 2 + 612 = 614. The two caps have 36 triangles
    // each, and 16 bands of 36 quads add two triangles per quad: 72 + 1152 = 1224.
    EXPECT_EQ(mesh->GetNumVertices(), 614u);
    EXPECT_EQ(mesh->GetNumFaces(), 1224u);
    EXPECT_EQ(mesh->GetFVF(), D3DFVF_XYZ | D3DFVF_NORMAL);
    // Position and normal are three floats each: 6 * 4 = 24 bytes.
    EXPECT_EQ(mesh->GetNumBytesPerVertex(), 24u);

    void* vertices = nullptr;
    ASSERT_EQ(mesh->LockVertexBuffer(0, &vertices), D3D_OK);
    // While the vertices are locked, a second lock and any draw are refused until
    // UnlockVertexBuffer.
    EXPECT_EQ(mesh->LockVertexBuffer(0, &vertices), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), "AlreadyLocked");
    EXPECT_EQ(mesh->DrawSubset(0), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), "DrawnWhileVerticesLocked");
    const float* first = static_cast<const float*>(vertices);
    // The first three floats are the first vertex's position, so the first vertex is the +z pole.
    EXPECT_FLOAT_EQ(first[2], 0.6f);  // the top of the sphere, on +z
    ASSERT_EQ(mesh->UnlockVertexBuffer(), D3D_OK);
    EXPECT_EQ(mesh->UnlockVertexBuffer(), D3DERR_INVALIDCALL);
    EXPECT_EQ(LastRefusal(), "NotLocked");

    IDirect3DDevice9* owner = nullptr;
    // GetDevice adds a reference, released right after the comparison.
    ASSERT_EQ(mesh->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, device);
    owner->Release();
}

// The outside faces the camera: lit full white in the middle, and as wide on screen
// as a sphere of radius 0.6 at distance 3 is (26 pixels either side).
TEST_F(SphereMesh, DrawsTheWholeSphereOutsideOut)
{
    const std::vector<D3DCOLOR> pixels = DrawSphere(D3DCULL_CCW);
    EXPECT_TRUE(ColourNear(pixels[128 * kTargetSize + 128], 0xFFFFFFu, 8));
    int covered = 0;
    for (UINT x = 0; x < kTargetSize; ++x) {
        // Counts middle-row pixels whose red channel exceeds 0x20. The blue background has none,
        // and the sphere has at least the ambient 0x40.
        covered += ((pixels[128 * kTargetSize + x] >> 16) & 0xFF) > 0x20 ? 1 : 0;
    }
    // The silhouette spans asin(0.6/3) either side of centre. With a 90-degree view, tan 45 = 1
    // reaches half the target, so each side covers tan(asin 0.2), about 0.204 of the half-width.
    const double expected = 2 * std::tan(std::asin(0.6 / 3.0)) * kTargetSize / 2;
    EXPECT_NEAR(covered, expected, 3.0);
    // A corner pixel far from the sphere keeps the exact clear colour.
    EXPECT_TRUE(ColourNear(pixels[10 * kTargetSize + 10], 0x0000FFu, 0));
}

// Culling the other winding leaves only the inside of the far half, which faces away from the light.
TEST_F(SphereMesh, CullingClockwiseShowsTheUnlitInside)
{
    const std::vector<D3DCOLOR> pixels = DrawSphere(D3DCULL_CW);
    // 0x404040 is the ambient level alone: the far half's normals point along the light, so it
    // adds no diffuse.
    EXPECT_TRUE(ColourNear(pixels[128 * kTargetSize + 128], 0x404040u, 8));
}

TEST_F(SphereMesh, CreationRefusesWhatItCannotMake)
{
    ID3DXBuffer* adjacency = nullptr;
    const struct {
        const char* what;
        IDirect3DDevice9* device;
        float radius;
        UINT slices;
        ID3DXBuffer** adjacency;
        HRESULT expected;
        const char* refusal;
    } cases[] = {
        {"no device", nullptr, 1.0f, 8, nullptr, D3DERR_INVALIDCALL, "NoDevice"},
        {"negative radius", device, -1.0f, 8, nullptr, D3DERR_INVALIDCALL, "SphereCannotBeBuilt"},
        {"one slice", device, 1.0f, 1, nullptr, D3DERR_INVALIDCALL, "SphereCannotBeBuilt"},
        {"adjacency asked for", device, 1.0f, 8, &adjacency, E_NOTIMPL, "AdjacencyNotEmulated"},
    };
    for (const auto& bad : cases) {
        // The pointer is seeded non-null so the test sees each failure write null.
        ID3DXMesh* created = reinterpret_cast<ID3DXMesh*>(0x1);
        // Stacks stay at 8, and each case changes one other argument.
        EXPECT_EQ(D3DXCreateSphere(bad.device, bad.radius, bad.slices, 8, &created, bad.adjacency), bad.expected)
            << bad.what;
        EXPECT_EQ(LastRefusal(), bad.refusal) << bad.what;
        EXPECT_EQ(created, nullptr) << bad.what;
    }
    // The adjacency buffer stays null even in the case that asks for it.
    EXPECT_EQ(adjacency, nullptr);
}

}  // namespace
