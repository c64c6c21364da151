// Keys of every keyboard layout end the run mode: letters of other scripts,
// letters beyond a-z, keys with no character at all. Only S stays, and it
// keeps its place on layouts of other scripts. The layouts are set on a
// display of the test's own.
#include "saver_process.h"

#include "private_display.h"

#include <cstdlib>
#include <thread>

namespace {

using namespace std::chrono_literals;

bool SetLayout(const std::string& layout)
{
    return std::system(("setxkbmap " + layout + " >/dev/null 2>&1").c_str()) == 0;
}

class KeyboardLayouts : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(screen.Name().empty()) << screen.Failure(); }
    void TearDown() override { SetLayout("us"); }

    // A saver whose scene is set up, ready to take keys.
    std::unique_ptr<SaverProcess> StartedSaver()
    {
        auto saver = std::make_unique<SaverProcess>(std::vector<std::string>{"/s"});
        EXPECT_NE(WaitForWindowNamed(screen.Connection(), "CubeMap: Environment cube-mapping", 30s), 0u);
        return saver;
    }

    PrivateDisplay screen{PrivateDisplay::Kind::Xvfb};
};

struct LayoutKey {
    const char* layout;
    const char* keysym;  // as xdotool names it
};

TEST_F(KeyboardLayouts, EveryKeyButSEndsTheSaver)
{
    const LayoutKey cases[] = {
        {"ru", "Cyrillic_ef"},   {"ru", "Cyrillic_ya"}, {"gr", "Greek_alpha"}, {"de", "odiaeresis"},
        {"de", "ssharp"},        {"se", "aring"},       {"es", "ntilde"},      {"us", "XF86AudioMute"},
        {"us", "XF86AudioPlay"}, {"de", "less"},        {"us", "XF86Back"},
    };
    for (const LayoutKey& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.keysym);
        ASSERT_TRUE(SetLayout(c.layout));
        std::unique_ptr<SaverProcess> saver = StartedSaver();
        ASSERT_TRUE(saver->Running());
        Xdotool(std::string("key ") + c.keysym);
        EXPECT_EQ(saver->WaitForExit(20s), 0);
    }
}

TEST_F(KeyboardLayouts, TheKeyInThePlaceOfSOnlyTogglesTheLine)
{
    const LayoutKey cases[] = {{"de", "s"}, {"ru", "Cyrillic_yeru"}, {"gr", "Greek_sigma"}};
    for (const LayoutKey& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.keysym);
        ASSERT_TRUE(SetLayout(c.layout));
        std::unique_ptr<SaverProcess> saver = StartedSaver();
        Xdotool(std::string("key ") + c.keysym);
        std::this_thread::sleep_for(1s);
        EXPECT_TRUE(saver->Running());
        Xdotool("key Escape");
        EXPECT_EQ(saver->WaitForExit(20s), 0);
    }
}

}  // namespace
