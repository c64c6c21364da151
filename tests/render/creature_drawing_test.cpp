/*
 * Drives DrawCreature through recording doubles. The device, effect and sphere mesh all append to
 * one CallLog, and DrawsOf replays that log, keeping track of the cull mode and the latest
 * matWorld to rebuild each draw as the device saw it. The tests check the 13 draws of every pass
 * in order, with their cull modes, strides and world matrices, then the two materials set per
 * draw, then how CreatureWorldMatrix carries local axes into the room.
 */
#include "render/creature_drawing.h"

#include "render/recording_doubles.h"
#include "scene/scene_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// One draw as the device saw it, with the cull mode and "matWorld" in force.
struct SeenDraw {
    std::string call;
    // Which vertex array the draw read from, compared by address with the scene's arrays.
    const void* data;
    DWORD primitives;
    UINT stride;
    DWORD cull;
    D3DMATRIX world;
    // False if no matWorld was set since the last effect.Pass, so a value left over from an
    // earlier pass cannot count.
    bool worldSetInThisPass;
};

std::vector<SeenDraw> DrawsOf(const CallLog& log)
{
    std::vector<SeenDraw> draws;
    // Stays 0 until the log sets a cull mode.
    DWORD cull = 0;
    D3DMATRIX world{};
    bool worldSetInPass = false;
    for (const LoggedCall& call : log) {
        if (call.name == "SetRenderState" && call.first == D3DRS_CULLMODE)
            cull = call.second;
        else if (call.name == "effect.Pass")
            worldSetInPass = false;
        else if (call.name == "effect.SetMatrix" && call.parameter == "matWorld") {
            world = call.matrix;
            worldSetInPass = true;
        } else if (call.name == "DrawPrimitiveUP" || call.name == "DrawIndexedPrimitiveUP" ||
                   call.name == "mesh.DrawSubset")
            draws.push_back({call.name, call.data, call.second, call.stride, cull, world, worldSetInPass});
    }
    return draws;
}

D3DXMATRIX Translation(float x, float y, float z)
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    return m;
}

bool SameMatrix(const D3DMATRIX& a, const D3DMATRIX& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::abs(a.m[r][c] - b.m[r][c]) > 1e-5f)
                return false;
    return true;
}

class CreatureDrawList : public testing::TestWithParam<UINT> {
protected:
    // The scene's vertex arrays are read as rows of 19, so index 9 * 19 + 7 is the vertex that
    // decides each sphere's place. The left and right points mirror each other across x = 0.
    void SetUp() override
    {
        // Ring 9, column 7 of the two halves: where the spheres sit.
        scene->sheetVertsLeft[9 * 19 + 7].position = {-1.0f, 2.0f, 3.0f};
        scene->sheetVertsRight[9 * 19 + 7].position = {1.0f, 2.0f, 3.0f};
    }
    std::unique_ptr<SceneState> scene = std::make_unique<SceneState>();
    CallLog log;
    DeviceDouble device{log};
    RecordingMesh sphere{log};
};

TEST_P(CreatureDrawList, RunsOncePerPassInOrderWithCullModesStridesAndWorldMatrices)
{
    // The pass count comes from the suite's parameter, 1 or 2, so the draw list must repeat once
    // per pass.
    const UINT passes = GetParam();
    RecordingEffect effect(log, passes);
    const D3DXMATRIX world = Translation(10.0f, 0.0f, 0.0f);
    D3DMATERIAL9 material{};
    DrawCreature(&device, &effect, &sphere, *scene, world, material);

    const SceneState& s = *scene;
    struct Expected {
        const char* call;
        const void* data;
        DWORD primitives;
        DWORD cull;
    };
    // Eleven body draws, followed by the two sphere subsets, make the 13 draws checked per pass.
    const Expected list[] = {
        {"DrawIndexedPrimitiveUP", s.sheetVertsLeft, 1944, D3DCULL_CCW},
        {"DrawIndexedPrimitiveUP", s.sheetVertsRight, 1944, D3DCULL_CCW},
        {"DrawPrimitiveUP", s.leftWebUpperStrip, 20, D3DCULL_CCW},
        {"DrawPrimitiveUP", s.leftWebLowerStrip, 20, D3DCULL_CW},
        {"DrawPrimitiveUP", s.rightWebLowerStrip, 20, D3DCULL_CW},
        {"DrawPrimitiveUP", s.rightWebUpperStrip, 20, D3DCULL_CCW},
        {"DrawPrimitiveUP", s.ridgeFinStripA, 40, D3DCULL_CCW},
        {"DrawPrimitiveUP", s.ridgeFinStripB, 40, D3DCULL_CW},
        {"DrawPrimitiveUP", s.rearFinStripA, 12, D3DCULL_CW},
        {"DrawPrimitiveUP", s.rearFinStripB, 12, D3DCULL_CCW},
        {"DrawIndexedPrimitiveUP", s.smallFinTriangles, 4, D3DCULL_CCW},
    };
    // Spheres at M + 0.6 (P - M) and M + 0.6 (Q - M), M the midpoint (0, 2, 3).
    const D3DXMATRIX sphereWorlds[2] = {Translation(-0.6f + 10.0f, 2.0f, 3.0f), Translation(0.6f + 10.0f, 2.0f, 3.0f)};

    std::vector<SeenDraw> draws = DrawsOf(log);
    ASSERT_EQ(draws.size(), passes * 13);
    for (UINT pass = 0; pass < passes; ++pass) {
        for (size_t i = 0; i < std::size(list); ++i) {
            const SeenDraw& draw = draws[pass * 13 + i];
            SCOPED_TRACE(testing::Message() << "pass " << pass << ", draw " << i + 1);
            EXPECT_EQ(draw.call, list[i].call);
            EXPECT_EQ(draw.data, list[i].data);
            EXPECT_EQ(draw.primitives, list[i].primitives);
            // Every body draw uses the same 32-byte vertex stride.
            EXPECT_EQ(draw.stride, 32u);
            EXPECT_EQ(draw.cull, list[i].cull);
            EXPECT_TRUE(draw.worldSetInThisPass);
            EXPECT_TRUE(SameMatrix(draw.world, world));
        }
        for (int k = 0; k < 2; ++k) {
            const SeenDraw& draw = draws[pass * 13 + 11 + k];
            SCOPED_TRACE(testing::Message() << "pass " << pass << ", sphere " << k);
            EXPECT_EQ(draw.call, "mesh.DrawSubset");
            EXPECT_TRUE(SameMatrix(draw.world, sphereWorlds[k]));
        }
    }
    // Every CW draw hands the device back CCW.
    DWORD lastCull = 0;
    // Only the last cull mode set in the whole log counts.
    for (const LoggedCall& call : log)
        if (call.name == "SetRenderState" && call.first == D3DRS_CULLMODE)
            lastCull = call.second;
    EXPECT_EQ(lastCull, DWORD(D3DCULL_CCW));
    // Every pass runs inside one Begin and End pair that brackets the whole log.
    EXPECT_EQ(log.front().name, "effect.Begin");
    EXPECT_EQ(log.back().name, "effect.End");
}

INSTANTIATE_TEST_SUITE_P(Passes, CreatureDrawList, testing::Values(1u, 2u));

TEST_F(CreatureDrawList, BodyTakesTheCreatureMaterialAndSpheresTheirOwn)
{
    RecordingEffect effect(log, 1);
    struct Case {
        int32_t interacting;
        D3DCOLORVALUE colour;
        D3DCOLORVALUE bodyDiffuse, bodySpecular;
        D3DCOLORVALUE sphereDiffuse, sphereSpecular;
        float bodyPower;
    };
    // Without interaction, the body's diffuse, ambient and specular take the creature colour with
    // alpha forced to 1 and power 50, and the spheres get grey diffuse with white specular.
    const Case cases[] = {
        {0,
         {0.2f, 0.4f, 0.9f, 0},
         {0.2f, 0.4f, 0.9f, 1},
         {0.2f, 0.4f, 0.9f, 1},
         {0.6f, 0.6f, 0.6f, 1},
         {1, 1, 1, 1},
         50},
        // Held by the user: everything flat white.
        {1, {0.2f, 0.4f, 0.9f, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interacting);
        log.clear();
        scene->userInteracting = c.interacting;
        scene->creatureColour.r = c.colour.r;
        scene->creatureColour.g = c.colour.g;
        scene->creatureColour.b = c.colour.b;
        DrawCreature(&device, &effect, &sphere, *scene, Translation(0, 0, 0), CreatureMaterial(*scene));

        std::vector<D3DMATERIAL9> materials;
        for (const LoggedCall& call : log)
            if (call.name == "SetMaterial")
                materials.push_back(call.material);
        // One SetMaterial for the body and one for the spheres, in that order.
        ASSERT_EQ(materials.size(), 2u);
        auto same = [](const D3DCOLORVALUE& a, const D3DCOLORVALUE& b) {
            return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
        };
        EXPECT_TRUE(same(materials[0].Diffuse, c.bodyDiffuse));
        EXPECT_TRUE(same(materials[0].Ambient, c.bodyDiffuse));
        EXPECT_TRUE(same(materials[0].Specular, c.bodySpecular));
        EXPECT_EQ(materials[0].Power, c.bodyPower);
        EXPECT_TRUE(same(materials[1].Diffuse, c.sphereDiffuse));
        EXPECT_TRUE(same(materials[1].Specular, c.sphereSpecular));
    }
}

// The creature's local axes land on the room axes the simulation gives, in
// Direct3D's row-vector convention.
TEST(CreatureWorldMatrix, CarriesLocalAxesOntoTheBodyAxesInTheRoom)
{
    auto scene = std::make_unique<SceneState>();
    // Body frame yawed 90 degrees: its forward axis is local +x, its side -z.
    scene->bodySide = {0.0f, 0.0f, -1.0f};
    scene->bodyForward = {1.0f, 0.0f, 0.0f};
    // The body pitched up in the room: forward is +y, up is -z.
    scene->worldSide = {1.0f, 0.0f, 0.0f};
    scene->worldUp = {0.0f, 0.0f, -1.0f};
    scene->worldForward = {0.0f, 1.0f, 0.0f};
    scene->localOffset = {2.0f, 0.0f, 0.0f};
    scene->worldPosition = {10.0f, 20.0f, 30.0f};
    const D3DXMATRIX world = CreatureWorldMatrix(*scene);
    // Row-vector transform: the point times the matrix's upper rows, plus the translation row.
    auto transform = [&](D3DXVECTOR3 p) {
        return D3DXVECTOR3(p.x * world._11 + p.y * world._21 + p.z * world._31 + world._41,
                           p.x * world._12 + p.y * world._22 + p.z * world._32 + world._42,
                           p.x * world._13 + p.y * world._23 + p.z * world._33 + world._43);
    };
    struct Case {
        D3DXVECTOR3 local, room;
    };
    // Local points are taken relative to the (2, 0, 0) offset. Local +x maps to the body's
    // forward, which the room sends to +y. Local +z is minus the body's side, which the room turns
    // into −x. Local +y maps to the body's up, which is −z in the room.
    const Case cases[] = {
        {{2, 0, 0}, {10, 20, 30}},  // the offset point sits at the creature's position
        {{3, 0, 0}, {10, 21, 30}},  // local +x is the body's forward: the room's forward
        {{2, 0, 1}, {9, 20, 30}},   // local +z is minus the body's side
        {{2, 1, 0}, {10, 20, 29}},  // local +y is the body's up
    };
    for (const Case& c : cases) {
        D3DXVECTOR3 room = transform(c.local);
        EXPECT_NEAR(room.x, c.room.x, 1e-5f);
        EXPECT_NEAR(room.y, c.room.y, 1e-5f);
        EXPECT_NEAR(room.z, c.room.z, 1e-5f);
    }
}

}  // namespace
