/*
 * Checks BuildMedianFins, which builds the ridge, rear and small fin geometry from the body's
 * sheet vertices into scene arrays. Each fin strip comes as a pair, A and B, with identical
 * positions and opposite normals, so both faces can be drawn. Each test installs a handler that
 * records shown messages and removes it afterwards. A degenerate body can then be seen to raise an
 * error message while the build still finishes with finite geometry.
 */
#include "sim_fixture.h"

#include <cmath>
#include <string>

#include "scene/scene_messages.h"

namespace {

// Collects each shown message as text and caption joined by "|". SetUp clears it.
std::vector<std::string> shownMessages;

void RecordMessage(const char* text, const char* caption)
{
    shownMessages.push_back(std::string(text) + "|" + caption);
}

class MedianFins : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        shownMessages.clear();
        SetSceneMessageHandler(RecordMessage);
    }
    void TearDown() override
    {
        SetSceneMessageHandler(nullptr);
        SimTest::TearDown();
    }
};

// Strips interleave base and tip vertices: station i has its base at 2i and its tip at 2i+1. The
// height is the distance between the two.
float Height(const SheetVertex* strip, int station)
{
    return Length(strip[2 * station + 1].position - strip[2 * station].position);
}

TEST_F(MedianFins, FinsHaveTheirHeightsAndBothFacesOnAWellFormedBody)
{
    BuildMedianFins(scene);
    EXPECT_TRUE(shownMessages.empty());
    EXPECT_NEAR(Height(scene.ridgeFinStripA, 0), 2.0f, 1e-5f);
    // The ridge runs from height 2 at station 0 to about 0.857 at station 20. The rear fin loses
    // 1.2/7 per station from 1.75.
    EXPECT_NEAR(Height(scene.ridgeFinStripA, 20), 0.857143f, 1e-5f);
    EXPECT_NEAR(Height(scene.rearFinStripA, 0), 1.75f, 1e-5f);
    EXPECT_NEAR(Height(scene.rearFinStripA, 6), 1.75f - 6.0f * 1.2f / 7.0f, 1e-5f);

    struct Pair {
        const SheetVertex* a;
        const SheetVertex* b;
        int count;
    };
    for (const Pair& p : {Pair{scene.ridgeFinStripA, scene.ridgeFinStripB, kRidgeStripVertices},
                          Pair{scene.rearFinStripA, scene.rearFinStripB, kRearStripVertices}}) {
        for (int i = 0; i < p.count; ++i) {
            ExpectNear(p.a[i].position, p.b[i].position, 0.0f);
            // Zero tolerance: B must repeat A's positions exactly, with exactly negated normals.
            ExpectNear(p.a[i].normal, -p.b[i].normal, 0.0f);
            EXPECT_NEAR(Length(p.a[i].normal), 1.0f, 1e-5f);
        }
    }
    // The indices follow vertex order, except that the second and third triangles swap their last
    // two indices (5,4 and 8,7), which reverses their winding.
    const uint16_t indices[] = {0, 1, 2, 3, 5, 4, 6, 8, 7, 9, 10, 11};
    for (int i = 0; i < kSmallFinVertices; ++i)
        EXPECT_EQ(scene.smallFinIndices[i], indices[i]);
    // Vertex 3 starts a reversed triangle and carries the negated normal of vertex 0.
    ExpectNear(scene.smallFinTriangles[3].normal, -scene.smallFinTriangles[0].normal, 0.0f);
}

TEST_F(MedianFins, FinsLeanBackFromTheBodyAndHangUnderIt)
{
    BuildMedianFins(scene);
    // Ridge tips stand above the back, leaning 30 degrees back from the
    // direction straight out of it (60 degrees from the way to the tail).
    for (int i = 0; i < 20; ++i) {
        const SheetVertex* strip = scene.ridgeFinStripA;
        const Vec3 tip = Unit(strip[2 * i + 1].position - strip[2 * i].position);
        const Vec3 towardTail = Unit(strip[2 * i + 2].position - strip[2 * i].position);
        // A dot of 0.5 is cos 60°, the angle between the tip direction and the line toward the
        // next station.
        EXPECT_NEAR(Dot(tip, towardTail), 0.5f, 1e-4f) << i;
        EXPECT_GT(tip.y, 0.5f) << i;
    }
    // Rear fin and small fins point down, away from the belly.
    const Vec3 rear = scene.rearFinStripA[1].position - scene.rearFinStripA[0].position;
    EXPECT_LT(rear.y, 0.0f);
    EXPECT_LT(rear.z, 0.0f);
    EXPECT_LT(scene.smallFinTriangles[2].position.y, scene.smallFinTriangles[0].position.y);
    EXPECT_LT(scene.smallFinTriangles[2].position.x, scene.smallFinTriangles[8].position.x);
}

TEST_F(MedianFins, DegenerateSurfaceShowsTheErrorBoxAndCarriesOn)
{
    // Two coincident points on the back give a zero direction.
    scene.sheetVertsLeft[21 * kSheetColumns].position = scene.sheetVertsLeft[20 * kSheetColumns].position;
    BuildMedianFins(scene);
    ASSERT_FALSE(shownMessages.empty());
    // The handler gets the text "error" and the caption "title", and the build still writes finite
    // positions.
    EXPECT_EQ(shownMessages.front(), "error|title");
    EXPECT_TRUE(std::isfinite(scene.ridgeFinStripA[7].position.x));
}

}  // namespace
