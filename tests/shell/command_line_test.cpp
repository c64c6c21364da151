/*
 * Drives ParseCommandLine with switch strings and checks the two globals it sets, currentMode and
 * parentWindow. Each switch letter is accepted in either case after a dash or a slash, and the
 * first one in the switch table wins. Preview takes a window number read right after its switch;
 * the other switches take the foreground window. A line with no known switch returns false and
 * leaves parentWindow null, while an empty line chooses Configure with no parent.
 */
#include "shell/command_line.h"

#include "platform/win32/windows.h"

#include <gtest/gtest.h>

namespace {

// How the expected parentWindow is judged: null, the given number, or whichever window is in the
// foreground at check time.
enum class Parent { None, Number, Foreground };

struct ParseCase {
    const char* text;
    bool chosen;
    SaverMode mode;
    Parent parent;
    intptr_t number;
};

TEST(CommandLineTest, SwitchTableDecidesTheMode)
{
    const ParseCase cases[] = {
        {"", true, SaverMode::Configure, Parent::None, 0},
        {"-c", true, SaverMode::Configure, Parent::Foreground, 0},
        {"-C", true, SaverMode::Configure, Parent::Foreground, 0},
        {"/c", true, SaverMode::Configure, Parent::Foreground, 0},
        {"/C", true, SaverMode::Configure, Parent::Foreground, 0},
        {"-p 77", true, SaverMode::Preview, Parent::Number, 77},
        {"-P 77", true, SaverMode::Preview, Parent::Number, 77},
        {"/p 1234", true, SaverMode::Preview, Parent::Number, 1234},
        {"/P 1234", true, SaverMode::Preview, Parent::Number, 1234},
        {"-s", true, SaverMode::Run, Parent::Foreground, 0},
        {"-S", true, SaverMode::Run, Parent::Foreground, 0},
        {"/s", true, SaverMode::Run, Parent::Foreground, 0},
        {"/S", true, SaverMode::Run, Parent::Foreground, 0},
        {"-a", true, SaverMode::ChangePassword, Parent::Foreground, 0},
        {"-A", true, SaverMode::ChangePassword, Parent::Foreground, 0},
        {"/a", true, SaverMode::ChangePassword, Parent::Foreground, 0},
        {"/A", true, SaverMode::ChangePassword, Parent::Foreground, 0},
        // The first table entry present wins, wherever it stands.
        {"/s -c", true, SaverMode::Configure, Parent::Foreground, 0},
        {"/a /p 5", true, SaverMode::Preview, Parent::Number, 5},
        // The number is read right after the switch, atol style.
        {"/p", true, SaverMode::Preview, Parent::Foreground, 0},
        {"/p:1234", true, SaverMode::Preview, Parent::Foreground, 0},
        {"/p   42xyz", true, SaverMode::Preview, Parent::Number, 42},
        {"/p0", true, SaverMode::Preview, Parent::Foreground, 0},
        {"/x", false, SaverMode::Configure, Parent::None, 0},
        {"hello", false, SaverMode::Configure, Parent::None, 0},
        {" ", false, SaverMode::Configure, Parent::None, 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        // Both globals start from values no case expects, 99 among them, so a parse that failed to
        // write one is caught.
        currentMode = SaverMode::Configure;
        parentWindow = reinterpret_cast<HWND>(intptr_t{99});
        EXPECT_EQ(ParseCommandLine(c.text), c.chosen);
        if (c.chosen) {
            EXPECT_EQ(currentMode, c.mode);
        }
        switch (c.parent) {
        case Parent::None:
            EXPECT_EQ(parentWindow, nullptr);
            break;
        case Parent::Number:
            EXPECT_EQ(parentWindow, reinterpret_cast<HWND>(c.number));
            break;
        // A preview number that reads as zero, as from "/p", "/p0" or "/p:1234", also falls back
        // to the foreground window.
        case Parent::Foreground:
            EXPECT_EQ(parentWindow, GetForegroundWindow());
            break;
        }
    }
}

}  // namespace
