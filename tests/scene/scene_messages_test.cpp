/*
 * Tests the scene message path. SetSceneMessageHandler installs a callback that receives each
 * message's text and caption; with none installed, ShowSceneMessage writes to stderr instead.
 * EvalWidthProfile reports a negative width but still returns it, while the real width profile
 * never triggers a report at ring depths or slice centres. The fixture points the handler at
 * Record and removes it after each test.
 */
#include "scene/scene_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/body_surface.h"

namespace {

struct Shown {
    std::string text;
    std::string caption;
};
// Shared by all tests in the file and cleared in SetUp.
std::vector<Shown> shown;

void Record(const char* text, const char* caption)
{
    shown.push_back({text, caption});
}

class SceneMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        shown.clear();
        SetSceneMessageHandler(Record);
    }
    void TearDown() override { SetSceneMessageHandler(nullptr); }
};

// A width profile that dips below zero between its middle keys.
constexpr Profile kDippingWidth{
    {{0.0f, 0.0f, 0.0f, 4.0f}, {9.0f, -1.0f, 13.0f, 0.0f}, {21.0f, 0.3f, 5.0f, -0.5f}, {25.0f, 0.0f, 7.0f, 0.0f}}};

TEST_F(SceneMessages, NegativeWidthIsReportedAndStillUsed)
{
    float width = EvalWidthProfile(kDippingWidth, 9.0f);
    // The negative key value comes back unchanged, and exactly one report is made.
    EXPECT_EQ(width, -1.0f);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "wid < 0");
    // "タイトル" in code page 932
    EXPECT_EQ(shown[0].caption, "\x83\x5e\x83\x43\x83\x67\x83\x8b");
}

TEST_F(SceneMessages, WidthsOfTheBodyAreNeverReported)
{
    for (float depth : kRingDepths)
        EvalWidthProfile(widthProfile, depth);
    for (int k = 0; k < kSliceCount; ++k)
        EvalWidthProfile(widthProfile, static_cast<float>(k) + 0.5f);
    EXPECT_TRUE(shown.empty());
}

TEST_F(SceneMessages, WithoutAHandlerTheMessageGoesToStderr)
{
    // Removes the fixture's handler so that the stderr path is taken.
    SetSceneMessageHandler(nullptr);
    ::testing::internal::CaptureStderr();
    ShowSceneMessage("error", "title");
    std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("error"), std::string::npos);
    EXPECT_NE(written.find("title"), std::string::npos);
    // Nothing recorded shows that the removed handler is no longer called.
    EXPECT_TRUE(shown.empty());
}

}  // namespace
