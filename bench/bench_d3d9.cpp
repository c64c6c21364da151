// The Direct3D layer's cost for one frame of the scene's draw sequence: the
// program's environment pass (six cube faces of the room) and room, then two
// body halves of 1944 triangles, the fin strips and two spheres, then Present. The CPU column is the calling
// thread's time (the layer and the driver's front end, not llvmpipe's
// rasteriser threads); "gl_calls" is the OpenGL calls one frame makes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "render/environment_map.h"
#include "render/room.h"
#include "scene/device_resources.h"
#include "test_device.h"

namespace {

// Eight floats make a 32-byte vertex, the stride every draw below passes; the FVF set in Draw
// reads position and normal from each vertex, and the stride steps past u and v.
struct TubeVertex {
    float x, y, z, nx, ny, nz, u, v;
};

struct Mesh {
    std::vector<TubeVertex> vertices;
    std::vector<uint16_t> indices;
};

// A grid of rings x columns on a unit tube, indexed as triangle lists.
Mesh Tube(int rings, int columns)
{
    Mesh mesh;
    // Columns sweep the angle from 0 to about pi, giving half a circle of radius 1, and rings step
    // z evenly from -12.5 to 12.5. The normal is the point's own x and y, so it points outward.
    // Both counts must be at least 2, or the divisions are by zero.
    for (int r = 0; r < rings; ++r) {
        for (int c = 0; c < columns; ++c) {
            const float a = 3.14159f * static_cast<float>(c) / static_cast<float>(columns - 1);
            const float z = static_cast<float>(r) / static_cast<float>(rings - 1) * 25.0f - 12.5f;
            mesh.vertices.push_back({std::sin(a), std::cos(a), z, std::sin(a), std::cos(a), 0, 0, 0});
        }
    }
    // Each quad between rings r and r + 1 and columns c and c + 1 gives two triangles sharing the
    // edge from below to i + 1. Tube(55, 19) thus yields 54 × 18 × 2 = 1944 triangles over 55 × 19
    // = 1045 vertices.
    for (int r = 0; r + 1 < rings; ++r) {
        for (int c = 0; c + 1 < columns; ++c) {
            // The cast keeps 16 bits, so rings × columns must not exceed 65536 for every vertex to
            // stay reachable.
            const auto i = static_cast<uint16_t>(r * columns + c);
            const auto below = static_cast<uint16_t>(i + columns);
            mesh.indices.insert(mesh.indices.end(), {i, below, static_cast<uint16_t>(i + 1)});
            mesh.indices.insert(mesh.indices.end(),
                                {static_cast<uint16_t>(i + 1), below, static_cast<uint16_t>(below + 1)});
        }
    }
    return mesh;
}

// A left-handed projection for row vectors, where depth is (z·_33 + _43) / z. With the main pass's
// 20 and 620, _33 = 620/600 ≈ 1.033 and _43 ≈ -20.67. So z = 20 gives 0/20 = 0 and z = 620 gives
// 620/620 = 1.
D3DMATRIX Perspective(float fovY, float aspect, float nearZ, float farZ)
{
    const float y = 1.0f / std::tan(fovY / 2);
    D3DMATRIX m{};
    m._11 = y / aspect;
    m._22 = y;
    m._33 = farZ / (farZ - nearZ);
    m._34 = 1.0f;
    m._43 = -nearZ * farZ / (farZ - nearZ);
    return m;
}

class Frame {
public:
    Frame(UINT size, UINT interval) : test({size, size, D3DFMT_D16, D3DCREATE_HARDWARE_VERTEXPROCESSING, interval})
    {
        device = test.device;
        // With no device every resource pointer stays null, so Ready() is false and the benchmarks
        // skip before Draw or Present touches anything.
        if (!device)
            return;
        for (auto& wall : walls) {
            // A level count of 0 asks for the full mip chain. Each wall gets the same pixel
            // pattern, with the alpha bits forced on.
            device->CreateTexture(256, 256, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &wall, nullptr);
            D3DLOCKED_RECT locked;
            wall->LockRect(0, &locked, nullptr, 0);
            for (int i = 0; i < 256 * 256; ++i)
                static_cast<D3DCOLOR*>(locked.pBits)[i] = 0xFF000000u | static_cast<D3DCOLOR>(i * 2654435761u >> 8);
            wall->UnlockRect(0);
        }
        D3DXCreateRenderToEnvMap(device, 256, 1, D3DFMT_X8R8G8B8, TRUE, D3DFMT_D16, &envMapRenderer);
        CreateCubeMap(device, test.caps, D3DFMT_X8R8G8B8, &cube);
        BuildWallQuads(500.0f, quads);
        body = Tube(55, 19);    // 1045 vertices, 1944 triangles
        // Tube(18, 36) gives 648 vertices and 17 × 35 × 2 = 1190 triangles.
        sphere = Tube(18, 36);  // about a sphere's 1224 triangles
        // 42 vertices are exactly what the longest strip needs, since 40 primitives read 40 + 2
        // vertices. x alternates 0, 1 while z climbs by 0.5, zigzagging in the y = 0 plane with
        // normals up.
        strip.resize(42);
        for (size_t i = 0; i < strip.size(); ++i)
            strip[i] = {static_cast<float>(i % 2), 0, static_cast<float>(i) * 0.5f, 0, 1, 0, 0, 0};
        SetSceneDeviceState(device, test.backBuffer);
    }

    // The body runs before any member is destroyed, so these are released while test, which holds
    // the device, still exists; test, declared first, is destroyed last.
    ~Frame()
    {
        for (auto*& wall : walls)
            ReleaseAndClear(wall);
        ReleaseAndClear(cube);
        ReleaseAndClear(envMapRenderer);
    }

    // Checks the device, the cube and the env-map renderer; the wall textures are not checked.
    bool Ready() const { return device && cube && envMapRenderer; }

    void Draw()
    {
        const D3DXMATRIX identity = UnitMatrix();
        const D3DMATRIX mainProjection = Perspective(0.7f, 1.0f, 20.0f, 620.0f);
        // The environment pass runs first, outside the main BeginScene/EndScene; view and
        // projection are set after it so the main pass uses its own.
        RenderEnvironmentMap(device, envMapRenderer, cube, walls, quads, identity);

        device->SetTransform(D3DTS_VIEW, &identity);
        device->SetTransform(D3DTS_PROJECTION, &mainProjection);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x000000FF, 1.0f, 0);
        device->BeginScene();
        device->SetTransform(D3DTS_WORLD, &identity);
        DrawRoom(device, walls, quads);

        // The creature: what the effect's pass sets, then the draw list.
        D3DMATRIX world = identity;
        // Row-vector matrices hold translation in _41.._43. The creature sits 100 units ahead,
        // between the projection's near 20 and far 620.
        world._43 = 100.0f;
        device->SetTransform(D3DTS_WORLD, &world);
        device->SetTexture(0, cube);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        // Stage 0 generates a camera-space reflection vector from each vertex's normal. It is
        // passed as a three-component coordinate for the cube map and clamped on all three axes.
        device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
        device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSW, D3DTADDRESS_CLAMP);
        D3DMATERIAL9 material{};
        material.Diffuse = material.Ambient = material.Specular = {0.8f, 0.3f, 0.2f, 1};
        material.Power = 50;
        device->SetMaterial(&material);
        device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
        // Both halves draw the same 1045 vertices and 1944 triangles with the same world matrix.
        for (int half = 0; half < 2; ++half)
            device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 1045, 1944, body.indices.data(), D3DFMT_INDEX16,
                                           body.vertices.data(), sizeof(TubeVertex));
        const int stripPrimitives[8] = {20, 20, 20, 20, 40, 40, 12, 12};
        const DWORD stripCull[8] = {D3DCULL_CCW, D3DCULL_CW, D3DCULL_CW, D3DCULL_CCW,
                                    D3DCULL_CCW, D3DCULL_CW, D3DCULL_CW, D3DCULL_CCW};
        // A strip of n primitives reads n + 2 of the same 42 vertices under its own cull mode. CCW
        // is put back after every strip, so each strip costs two render-state changes besides its
        // draw.
        for (int i = 0; i < 8; ++i) {
            device->SetRenderState(D3DRS_CULLMODE, stripCull[i]);
            device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, static_cast<UINT>(stripPrimitives[i]), strip.data(),
                                    sizeof(TubeVertex));
            device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        }
        const uint16_t fins[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        // Twelve indices make 4 triangles over vertices 0 to 11 of the strip.
        device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 12, 4, fins, D3DFMT_INDEX16, strip.data(),
                                       sizeof(TubeVertex));
        for (int side = 0; side < 2; ++side) {
            // Only x changes, so the spheres sit at x = -1 and x = 1, both still 100 units ahead.
            world._41 = side ? 1.0f : -1.0f;
            device->SetTransform(D3DTS_WORLD, &world);
            device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(sphere.vertices.size()),
                                           static_cast<UINT>(sphere.indices.size() / 3), sphere.indices.data(),
                                           D3DFMT_INDEX16, sphere.vertices.data(), sizeof(TubeVertex));
        }
        // Stage 0 goes back to the vertices' own coordinates before the next frame's environment
        // pass and room are drawn.
        device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        device->EndScene();
        Present();
    }

    void Present() { device->Present(nullptr, nullptr, nullptr, nullptr); }

private:
    TestDevice test;
    IDirect3DDevice9* device = nullptr;
    IDirect3DTexture9* walls[6] = {};
    ID3DXRenderToEnvMap* envMapRenderer = nullptr;
    IDirect3DCubeTexture9* cube = nullptr;
    WallQuad quads[6];
    Mesh body;
    Mesh sphere;
    std::vector<TubeVertex> strip;
};

void BM_SceneFrame(benchmark::State& state)
{
    // range(0) is the back buffer's side in pixels; its presents never wait for the refresh.
    Frame frame(static_cast<UINT>(state.range(0)), D3DPRESENT_INTERVAL_IMMEDIATE);
    if (!frame.Ready()) {
        state.SkipWithError("no device");
        return;
    }
    frame.Draw();  // programs compiled outside the measurement
    // gl_calls is the counter's change over the timed loop divided by the number of frames drawn.
    const uint64_t callsBefore = D3D9TestGlCallCount();
    for (auto _ : state)
        frame.Draw();
    const double frames = static_cast<double>(state.iterations());
    state.counters["gl_calls"] = static_cast<double>(D3D9TestGlCallCount() - callsBefore) / frames;
}

// A tiny back buffer keeps rasterising out of the picture; 1024 is a full-size frame.
BENCHMARK(BM_SceneFrame)->Arg(16)->Arg(1024)->Unit(benchmark::kMillisecond);

// Presents of an empty frame: IMMEDIATE never waits, ONE waits for the refresh
// (paced to 60 Hz here, where the display reports no rate and gives no vsync).
void BM_Present(benchmark::State& state)
{
    Frame frame(16, static_cast<UINT>(state.range(0)));
    if (!frame.Ready()) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state)
        frame.Present();
}

// Real time is used because a present that waits for the refresh may spend that time without using
// the thread's CPU.
BENCHMARK(BM_Present)
    ->Arg(D3DPRESENT_INTERVAL_IMMEDIATE)
    ->Arg(D3DPRESENT_INTERVAL_ONE)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
