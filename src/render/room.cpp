#include "render/room.h"

#include "scene/device_resources.h"

void BuildWallQuads(float roomSize, WallQuad quads[6])
{
    const float x = roomSize / 2, y = roomSize / 4, z = roomSize / 4;
    // Corners A, B, C, D: A bottom left and B top left as seen from inside, so
    // that both triangles are clockwise and u runs right, v down.
    struct Corners {
        Vec3 a, b, c, d, normal;
    };
    const Corners walls[6] = {
        {{-x, -y, z}, {-x, y, z}, {x, -y, z}, {x, y, z}, {0, 0, -1}},     // north
        {{x, -y, -z}, {x, y, -z}, {-x, -y, -z}, {-x, y, -z}, {0, 0, 1}},  // south
        {{x, -y, z}, {x, y, z}, {x, -y, -z}, {x, y, -z}, {-1, 0, 0}},     // east
        {{-x, -y, -z}, {-x, y, -z}, {-x, -y, z}, {-x, y, z}, {1, 0, 0}},  // west
        {{-x, -y, -z}, {-x, -y, z}, {x, -y, -z}, {x, -y, z}, {0, 1, 0}},  // floor, top toward north
        {{x, y, -z}, {x, y, z}, {-x, y, -z}, {-x, y, z}, {0, 1, 0}},      // ceiling, top toward north
    };
    for (int i = 0; i < 6; ++i) {
        const Corners& w = walls[i];
        quads[i].corners[0] = {w.a, w.normal, 0.0f, 1.0f};
        quads[i].corners[1] = {w.b, w.normal, 0.0f, 0.0f};
        quads[i].corners[2] = {w.c, w.normal, 1.0f, 1.0f};
        quads[i].corners[3] = {w.d, w.normal, 1.0f, 0.0f};
    }
}

void DrawRoom(IDirect3DDevice9* device, IDirect3DTexture9* const wallTextures[6], const WallQuad quads[6])
{
    D3DMATERIAL9 roomMaterial = MaterialOf(1.0f, 1.0f, 1.0f, 1.0f);
    device->SetMaterial(&roomMaterial);
    device->LightEnable(0, FALSE);
    device->LightEnable(1, FALSE);
    device->SetRenderState(D3DRS_AMBIENT, 0x00FFFFFF);

    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    for (int i = 0; i < 6; ++i) {
        device->SetTexture(0, wallTextures[i]);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quads[i].corners, sizeof(SheetVertex));
    }

    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->LightEnable(0, TRUE);
    device->LightEnable(1, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0x00757575);
}
