// The Direct3D layer's cost for one frame of the scene's draw sequence: six
// cube faces of six wall quads, the room, two body halves of 1944 triangles,
// the fin strips and two spheres, then Present. The CPU column is the calling
// thread's time (the layer and the driver's front end, not llvmpipe's
// rasteriser threads); "gl_calls" is the OpenGL calls one frame makes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_test_hooks.h"
#include "platform/win32/windows.h"

namespace {

struct SheetVertex {
    float x, y, z, nx, ny, nz, u, v;
};

struct Mesh {
    std::vector<SheetVertex> vertices;
    std::vector<uint16_t> indices;
};

// A grid of rings x columns on a unit tube, indexed as triangle lists.
Mesh Tube(int rings, int columns)
{
    Mesh mesh;
    for (int r = 0; r < rings; ++r) {
        for (int c = 0; c < columns; ++c) {
            const float a = 3.14159f * static_cast<float>(c) / static_cast<float>(columns - 1);
            const float z = static_cast<float>(r) / static_cast<float>(rings - 1) * 25.0f - 12.5f;
            mesh.vertices.push_back({std::sin(a), std::cos(a), z, std::sin(a), std::cos(a), 0, 0, 0});
        }
    }
    for (int r = 0; r + 1 < rings; ++r) {
        for (int c = 0; c + 1 < columns; ++c) {
            const auto i = static_cast<uint16_t>(r * columns + c);
            const auto below = static_cast<uint16_t>(i + columns);
            mesh.indices.insert(mesh.indices.end(), {i, below, static_cast<uint16_t>(i + 1)});
            mesh.indices.insert(mesh.indices.end(),
                                {static_cast<uint16_t>(i + 1), below, static_cast<uint16_t>(below + 1)});
        }
    }
    return mesh;
}

D3DMATRIX Identity()
{
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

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
    Frame(UINT size, UINT interval)
    {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "D3D9 Bench Window";
        RegisterClassA(&windowClass);
        handle_ =
            CreateWindowExA(0, windowClass.lpszClassName, "bench", WS_POPUP | WS_VISIBLE, 0, 0, static_cast<int>(size),
                            static_cast<int>(size), nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = params.BackBufferHeight = size;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.BackBufferCount = 1;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.hDeviceWindow = handle_;
        params.Windowed = TRUE;
        params.EnableAutoDepthStencil = TRUE;
        params.AutoDepthStencilFormat = D3DFMT_D16;
        params.PresentationInterval = interval;
        if (!d3d_ || d3d_->CreateDevice(0, D3DDEVTYPE_HAL, handle_, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                        &device_) != D3D_OK)
            return;
        for (auto& wall : walls_) {
            device_->CreateTexture(256, 256, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &wall, nullptr);
            D3DLOCKED_RECT locked;
            wall->LockRect(0, &locked, nullptr, 0);
            for (int i = 0; i < 256 * 256; ++i)
                static_cast<D3DCOLOR*>(locked.pBits)[i] = 0xFF000000u | static_cast<D3DCOLOR>(i * 2654435761u >> 8);
            wall->UnlockRect(0);
        }
        device_->CreateCubeTexture(256, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &cube_, nullptr);
        device_->CreateDepthStencilSurface(256, 256, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, TRUE, &cubeDepth_, nullptr);
        body_ = Tube(55, 19);    // 1045 vertices, 1944 triangles
        sphere_ = Tube(18, 36);  // about a sphere's 1224 triangles
        strip_.resize(42);
        for (size_t i = 0; i < strip_.size(); ++i)
            strip_[i] = {static_cast<float>(i % 2), 0, static_cast<float>(i) * 0.5f, 0, 1, 0, 0, 0};
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = light.Specular = {0.6f, 0.6f, 0.6f, 0};
        light.Direction = {0.707f, -0.5f, 0.707f};
        device_->SetLight(0, &light);
        light.Direction = {-0.707f, -0.5f, -0.707f};
        device_->SetLight(1, &light);
        device_->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
        device_->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    }

    ~Frame()
    {
        for (auto* wall : walls_)
            if (wall)
                wall->Release();
        if (cube_)
            cube_->Release();
        if (cubeDepth_)
            cubeDepth_->Release();
        if (device_)
            device_->Release();
        if (d3d_)
            d3d_->Release();
        DestroyWindow(handle_);
        UnregisterClassA("D3D9 Bench Window", GetModuleHandleA(nullptr));
    }

    bool Ready() const { return device_ && cube_ && cubeDepth_; }

    void Draw()
    {
        const D3DMATRIX identity = Identity();
        const D3DMATRIX cubeProjection = Perspective(1.5707964f, 1.0f, 0.5f, 1000.0f);
        const D3DMATRIX mainProjection = Perspective(0.7f, 1.0f, 20.0f, 620.0f);
        device_->SetRenderState(D3DRS_AMBIENT, 0x00757575);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);

        IDirect3DSurface9* target = nullptr;
        IDirect3DSurface9* depth = nullptr;
        device_->GetRenderTarget(0, &target);
        device_->GetDepthStencilSurface(&depth);
        for (DWORD face = 0; face < 6; ++face) {
            IDirect3DSurface9* surface = nullptr;
            cube_->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, &surface);
            device_->SetRenderTarget(0, surface);
            device_->SetDepthStencilSurface(cubeDepth_);
            device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
            device_->SetTransform(D3DTS_WORLD, &identity);
            device_->SetTransform(D3DTS_VIEW, &identity);
            device_->SetTransform(D3DTS_PROJECTION, &cubeProjection);
            device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
            device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
            device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
            device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
            device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
            DrawRoom();
            surface->Release();
        }
        device_->SetRenderTarget(0, target);
        device_->SetDepthStencilSurface(depth);
        target->Release();
        depth->Release();

        device_->SetTransform(D3DTS_VIEW, &identity);
        device_->SetTransform(D3DTS_PROJECTION, &mainProjection);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x000000FF, 1.0f, 0);
        device_->BeginScene();
        device_->SetTransform(D3DTS_WORLD, &identity);
        DrawRoom();

        // The creature: what the effect's pass sets, then the draw list.
        D3DMATRIX world = identity;
        world._43 = 100.0f;
        device_->SetTransform(D3DTS_WORLD, &world);
        device_->SetTexture(0, cube_);
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
        device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
        device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        device_->SetSamplerState(0, D3DSAMP_ADDRESSW, D3DTADDRESS_CLAMP);
        D3DMATERIAL9 material{};
        material.Diffuse = material.Ambient = material.Specular = {0.8f, 0.3f, 0.2f, 1};
        material.Power = 50;
        device_->SetMaterial(&material);
        device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
        for (int half = 0; half < 2; ++half)
            device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 1045, 1944, body_.indices.data(), D3DFMT_INDEX16,
                                            body_.vertices.data(), sizeof(SheetVertex));
        const int stripPrimitives[8] = {20, 20, 20, 20, 40, 40, 12, 12};
        const DWORD stripCull[8] = {D3DCULL_CCW, D3DCULL_CW, D3DCULL_CW, D3DCULL_CCW,
                                    D3DCULL_CCW, D3DCULL_CW, D3DCULL_CW, D3DCULL_CCW};
        for (int i = 0; i < 8; ++i) {
            device_->SetRenderState(D3DRS_CULLMODE, stripCull[i]);
            device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, static_cast<UINT>(stripPrimitives[i]), strip_.data(),
                                     sizeof(SheetVertex));
            device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        }
        const uint16_t fins[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 12, 4, fins, D3DFMT_INDEX16, strip_.data(),
                                        sizeof(SheetVertex));
        for (int sphere = 0; sphere < 2; ++sphere) {
            world._41 = sphere ? 1.0f : -1.0f;
            device_->SetTransform(D3DTS_WORLD, &world);
            device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(sphere_.vertices.size()),
                                            static_cast<UINT>(sphere_.indices.size() / 3), sphere_.indices.data(),
                                            D3DFMT_INDEX16, sphere_.vertices.data(), sizeof(SheetVertex));
        }
        device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        device_->EndScene();
        Present();
    }

    void Present() { device_->Present(nullptr, nullptr, nullptr, nullptr); }

private:
    void DrawRoom()
    {
        const float s = 250.0f;
        const float h = 125.0f;
        const SheetVertex quads[6][4] = {
            {{-s, -h, h, 0, 0, -1, 0, 1},
             {-s, h, h, 0, 0, -1, 0, 0},
             {s, -h, h, 0, 0, -1, 1, 1},
             {s, h, h, 0, 0, -1, 1, 0}},
            {{s, -h, -h, 0, 0, 1, 0, 1},
             {s, h, -h, 0, 0, 1, 0, 0},
             {-s, -h, -h, 0, 0, 1, 1, 1},
             {-s, h, -h, 0, 0, 1, 1, 0}},
            {{s, -h, h, -1, 0, 0, 0, 1},
             {s, h, h, -1, 0, 0, 0, 0},
             {s, -h, -h, -1, 0, 0, 1, 1},
             {s, h, -h, -1, 0, 0, 1, 0}},
            {{-s, -h, -h, 1, 0, 0, 0, 1},
             {-s, h, -h, 1, 0, 0, 0, 0},
             {-s, -h, h, 1, 0, 0, 1, 1},
             {-s, h, h, 1, 0, 0, 1, 0}},
            {{-s, -h, -h, 0, 1, 0, 0, 1},
             {-s, -h, h, 0, 1, 0, 0, 0},
             {s, -h, -h, 0, 1, 0, 1, 1},
             {s, -h, h, 0, 1, 0, 1, 0}},
            {{s, h, -h, 0, 1, 0, 0, 1},
             {s, h, h, 0, 1, 0, 0, 0},
             {-s, h, -h, 0, 1, 0, 1, 1},
             {-s, h, h, 0, 1, 0, 1, 0}},
        };
        D3DMATERIAL9 room{};
        room.Diffuse = room.Ambient = {1, 1, 1, 1};
        device_->SetMaterial(&room);
        device_->LightEnable(0, FALSE);
        device_->LightEnable(1, FALSE);
        device_->SetRenderState(D3DRS_AMBIENT, 0x00FFFFFF);
        device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
        device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
        for (int i = 0; i < 6; ++i) {
            device_->SetTexture(0, walls_[i]);
            device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quads[i], sizeof(SheetVertex));
        }
        device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        device_->LightEnable(0, TRUE);
        device_->LightEnable(1, TRUE);
        device_->SetRenderState(D3DRS_AMBIENT, 0x00757575);
    }

    HWND handle_ = nullptr;
    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    IDirect3DTexture9* walls_[6] = {};
    IDirect3DCubeTexture9* cube_ = nullptr;
    IDirect3DSurface9* cubeDepth_ = nullptr;
    Mesh body_;
    Mesh sphere_;
    std::vector<SheetVertex> strip_;
};

void BM_SceneFrame(benchmark::State& state)
{
    Frame frame(static_cast<UINT>(state.range(0)), D3DPRESENT_INTERVAL_IMMEDIATE);
    if (!frame.Ready()) {
        state.SkipWithError("no device");
        return;
    }
    frame.Draw();  // programs compiled outside the measurement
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

BENCHMARK(BM_Present)
    ->Arg(D3DPRESENT_INTERVAL_IMMEDIATE)
    ->Arg(D3DPRESENT_INTERVAL_ONE)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
