/*
 * Records every message box through an observer and checks that the configure message appears
 * once, with its text and caption and an OK button. Changing any entry listed in messageChecks
 * must suppress the box, while changing entry 0 alters only the first character.
 */
#include "shell/configure_message.h"

#include "platform/win32/windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char expectedText[] =
    "Quib is a screensaver: a fishlike creature swims in a room\nof six pictures and mirrors it. It has no "
    "settings.\n\nAny key, the wheel, Esc or Alt+X end it.\nS shows the frame rate.\nHold the left or right "
    "button to spread a fin;\nmove the mouse to bend it.";

class ConfigureMessageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMessageBoxObserver([this](const MessageBoxShown& box) {
            boxes.push_back(box);
            return true;
        });
    }
    // Clearing the observer keeps later code from calling into a destroyed fixture.
    void TearDown() override { SetMessageBoxObserver({}); }
    std::vector<MessageBoxShown> boxes;
};

TEST_F(ConfigureMessageTest, ShowsTheUnscrambledTextUnderTheProgramsName)
{
    ShowConfigureMessage();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Quib");
    EXPECT_EQ(boxes[0].text, expectedText);
    EXPECT_EQ(boxes[0].text.size(), 250u);
    EXPECT_EQ(boxes[0].type, MB_OK);
}

TEST_F(ConfigureMessageTest, AlteringAnyCheckEntrySuppressesTheBox)
{
    for (const MessageCheck& check : messageChecks) {
        SCOPED_TRACE(check.position);
        // Refilling before each change keeps one altered entry from carrying into the next.
        FillMessageTable();
        messageTable[check.position] += 1;
        ShowMessageFromTable();
    }
    EXPECT_TRUE(boxes.empty());

    // An entry outside the checks only garbles its own character.
    FillMessageTable();
    messageTable[0] += 1;
    ShowMessageFromTable();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.substr(1), std::string(expectedText).substr(1));
}

}  // namespace
