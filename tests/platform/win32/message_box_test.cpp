#include "win32_test_support.h"

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

using namespace win32_test;

namespace {

// "タイトル" and the start of the frame-rate message, stored as code page 932 bytes.
constexpr char titleCp932[] = "\x83\x5e\x83\x43\x83\x67\x83\x8b";
constexpr char rateCp932[] =
    "fps\x82\xaa"
    "65\x88\xc8\x8f\xe3";

TEST(CodePages, AnsiTextsBecomeUtf8)
{
    struct Case {
        const char* text;
        UINT codePage;
        std::string expected;
    };
    const Case cases[] = {
        {"wid < 0", CP_ACP, "wid < 0"},
        {"caf\xc3\xa9", CP_ACP, "caf\xc3\xa9"},  // already UTF-8
        {titleCp932, CP_ACP, "タイトル"},        // not UTF-8: read as 932
        {rateCp932, 932, "fpsが65以上"},
        {"caf\xe9", 1252, "caf\xc3\xa9"},
        {"ab\x83", 932, "ab?"},  // a lead byte without its trail
        {"", CP_ACP, ""},
    };
    for (const Case& each : cases)
        EXPECT_EQ(AnsiToUtf8(each.text, each.codePage), each.expected) << each.text;
    EXPECT_EQ(AnsiToUtf8(nullptr, CP_ACP), "");
}

TEST(CodePages, TheProcessCodePageDecidesForCpAcp)
{
    EXPECT_EQ(GetACP(), CP_UTF8);
    ASSERT_TRUE(SetProcessAnsiCodePage(932));
    EXPECT_EQ(AnsiToUtf8(titleCp932, CP_ACP), "タイトル");
    EXPECT_EQ(AnsiToUtf8("\xe9", CP_ACP), "?");
    EXPECT_FALSE(SetProcessAnsiCodePage(99999));
    EXPECT_EQ(GetACP(), 932u);
    ASSERT_TRUE(SetProcessAnsiCodePage(CP_UTF8));
}

class MessageBoxes : public ::testing::Test {
protected:
    void TearDown() override { SetMessageBoxObserver(nullptr); }
};

TEST_F(MessageBoxes, TheObserverSeesConvertedTextsAndMayAnswer)
{
    std::vector<MessageBoxShown> shown;
    SetMessageBoxObserver([&](const MessageBoxShown& box) {
        shown.push_back(box);
        return true;
    });
    EXPECT_EQ(MessageBoxA(nullptr, "wid < 0", titleCp932, MB_OK), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "Could not load required media.", "Quib", MB_OK | MB_ICONERROR), IDOK);
    // Only an OK box exists here.
    EXPECT_EQ(MessageBoxA(nullptr, "Continue?", "Quib", MB_OKCANCEL), 0);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "wid < 0");
    EXPECT_EQ(shown[0].caption, "タイトル");
    EXPECT_EQ(shown[0].type, MB_OK);
    EXPECT_EQ(shown[1].type, MB_OK | MB_ICONERROR);
}

TEST_F(MessageBoxes, ARealDialogIsShownUntilDismissed)
{
    // Another process finds the dialog by its Japanese caption and presses Return.
    FILE* dismisser = popen(
        "timeout 10 sh -c 'id=$(xdotool search --sync --onlyvisible --name \"^タイトル$\" | head -1); "
        "echo $id; xdotool windowfocus --sync $id key Return'",
        "r");
    ASSERT_NE(dismisser, nullptr);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(MessageBoxA(nullptr, rateCp932, titleCp932, MB_OK), IDOK);
    auto shownFor = std::chrono::steady_clock::now() - start;
    char line[64] = {};
    ASSERT_NE(fgets(line, sizeof line, dismisser), nullptr);
    pclose(dismisser);
    EXPECT_GT(std::strtoul(line, nullptr, 10), 0u) << "the dialog is a visible X window with the caption as title";
    EXPECT_LT(shownFor, std::chrono::seconds(9)) << "dismissed by the key, not by the time limit";
}

// With memory short the box still gets its findable title and the focus: the
// watcher that gives them must not need a default 8 MB stack.
TEST_F(MessageBoxes, WithLittleMemoryLeftTheDialogIsStillFoundAndDismissed)
{
    FILE* dismisser = popen(
        "timeout 10 sh -c 'id=$(xdotool search --sync --onlyvisible --name \"^タイトル$\" | head -1); "
        "echo $id; xdotool key --window $id Return'",
        "r");
    ASSERT_NE(dismisser, nullptr);
    // A process of its own: a child forked from this one would share the
    // display connection the earlier cases opened.
    const std::string helper = std::string(QUIB_BIN_DIR) + "/win32_helper";
    const pid_t child = fork();
    if (child == 0) {
        execl(helper.c_str(), helper.c_str(), "message-box-short-of-memory", rateCp932, titleCp932, nullptr);
        _exit(127);
    }
    char line[64] = {};
    const bool answered = fgets(line, sizeof line, dismisser) != nullptr;
    pclose(dismisser);
    int status = -1;
    for (int i = 0; i < 100 && waitpid(child, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    EXPECT_TRUE(answered && std::strtoul(line, nullptr, 10) > 0u) << "the dialog is found by its title";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "and closed by the key";
}

TEST_F(MessageBoxes, WithoutADisplayTheTextGoesToStandardError)
{
    std::string helper = std::string(QUIB_BIN_DIR) + "/win32_helper";
    std::string output = Shell("sh -c 'env -u DISPLAY " + helper + " message-box Headless Quib 2>&1'");
    EXPECT_EQ(output, "Quib: Headless\n1\n");
}

}  // namespace
