/*
 * Drives real X input through xdotool at a focused popup and checks the Win32 messages it becomes:
 * virtual-key codes and key flags, Alt and F10 as system keys, mouse positions in client or screen
 * coordinates, merging of queued motion, and accelerator tables loaded from registered program
 * resources. Input's SetUp places the window at (100, 100), so subtracting 100 on each axis turns
 * a screen point into its client point. Each case clears the seen record, acts, and pumps until
 * the awaited message has arrived before it inspects what came.
 */
#include <algorithm>

#include "win32_test_support.h"

using namespace win32_test;

namespace {

class Input : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window = CreateFocused(WS_POPUP | WS_VISIBLE, 100, 100, 400, 300);
        ASSERT_NE(window, nullptr);
    }

    // Keeps the keyboard range from WM_KEYDOWN to WM_SYSKEYUP but drops WM_CHAR, so the count
    // holds key transitions, not characters.
    std::vector<Seen> KeyMessages()
    {
        std::vector<Seen> keys;
        for (const Seen& each : seen)
            if (each.message >= WM_KEYDOWN && each.message <= WM_SYSKEYUP && each.message != WM_CHAR)
                keys.push_back(each);
        return keys;
    }

    HWND window = nullptr;
};

TEST_F(Input, KeysArriveWithTheirVirtualKeyCodes)
{
    struct Case {
        const char* xdotoolKey;
        WPARAM virtualKey;
    };
    // Lower and upper case give the same letter key. Keypad 5 maps to VK_NUMPAD5, not to '5'.
    const Case cases[] = {
        {"s", 'S'},          {"S", 'S'},        {"7", '7'},    {"Escape", VK_ESCAPE}, {"Return", VK_RETURN},
        {"space", VK_SPACE}, {"Left", VK_LEFT}, {"F2", VK_F2}, {"KP_5", VK_NUMPAD5},  {"minus", VK_OEM_MINUS},
    };
    for (const Case& each : cases) {
        seen.clear();
        Shell(std::string("xdotool key ") + each.xdotoolKey);
        // Waiting for the key-up ensures the whole press has arrived before the key-down is
        // checked.
        ASSERT_TRUE(PumpUntil([] { return CountSeen(WM_KEYUP) > 0; })) << each.xdotoolKey;
        const Seen* down = LastSeen(WM_KEYDOWN);
        ASSERT_NE(down, nullptr) << each.xdotoolKey;
        // Shift may come first for upper case; the key itself is the last one down.
        EXPECT_EQ(down->wParam, each.virtualKey) << each.xdotoolKey;
        EXPECT_EQ(down->window, window);
        // The low 16 bits of lParam hold the repeat count, and one xdotool press is one keystroke.
        EXPECT_EQ(down->lParam & 0xFFFF, 1) << "repeat count";
        // Bit 31 is the transition state, which is set on every key-up.
        EXPECT_EQ(LastSeen(WM_KEYUP)->lParam & (1u << 31), 1u << 31) << "transition state";
        // None of these keys involves Alt or F10, so no system key may appear.
        EXPECT_EQ(CountSeen(WM_SYSKEYDOWN), 0) << each.xdotoolKey;
    }
}

TEST_F(Input, AltAndF10AreSystemKeys)
{
    Shell("xdotool key alt+x");
    // xdotool lets Alt go before X: X comes up as a plain key, as it would on Windows.
    ASSERT_TRUE(PumpUntil([] { return CountSeen(WM_KEYUP) == 1; }));
    std::vector<Seen> keys = KeyMessages();
    // Four key messages: Alt down, X down as a system key, Alt up, and then X up as a plain key.
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].message, WM_SYSKEYDOWN);
    EXPECT_EQ(keys[0].wParam, VK_MENU);
    EXPECT_EQ(keys[1].message, WM_SYSKEYDOWN);
    EXPECT_EQ(keys[1].wParam, static_cast<WPARAM>('X'));
    // Bit 29 of lParam is the context code, which is set while Alt is held.
    EXPECT_NE(keys[1].lParam & (1 << 29), 0) << "context code: Alt held";
    EXPECT_EQ(keys[2].message, WM_SYSKEYUP);
    EXPECT_EQ(keys[2].wParam, VK_MENU);

    seen.clear();
    Shell("xdotool key F10");
    // F10 on its own is also a system key, so it arrives as WM_SYSKEYDOWN and never as WM_KEYDOWN.
    ASSERT_TRUE(PumpUntil([] { return CountSeen(WM_SYSKEYUP) > 0; }));
    ASSERT_NE(LastSeen(WM_SYSKEYDOWN), nullptr);
    EXPECT_EQ(LastSeen(WM_SYSKEYDOWN)->wParam, VK_F10);
    EXPECT_EQ(CountSeen(WM_KEYDOWN), 0);
}

TEST_F(Input, ButtonsMotionAndWheelCarryClientPositions)
{
    // Screen (150, 180) minus the origin (100, 100) gives client (50, 80). MAKELPARAM packs x in
    // the low word.
    Shell("xdotool mousemove 150 180");
    ASSERT_TRUE(PumpUntil([] {
        const Seen* move = LastSeen(WM_MOUSEMOVE);
        return move != nullptr && move->lParam == MAKELPARAM(50, 80);
    }));
    // WM_SETCURSOR carries the hit-test code in its low word and the message that caused it in its
    // high word.
    ASSERT_NE(LastSeen(WM_SETCURSOR), nullptr);
    EXPECT_EQ(LOWORD(LastSeen(WM_SETCURSOR)->lParam), HTCLIENT);
    EXPECT_EQ(HIWORD(LastSeen(WM_SETCURSOR)->lParam), WM_MOUSEMOVE);

    struct Case {
        const char* action;
        UINT down;
        UINT up;
        WPARAM heldFlag;
    };
    // In xdotool, button 3 is the right button and button 2 the middle.
    const Case cases[] = {{"click 1", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
                          {"click 3", WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON},
                          {"click 2", WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON}};
    for (const Case& each : cases) {
        seen.clear();
        Shell(std::string("xdotool ") + each.action);
        ASSERT_TRUE(PumpUntil([&] { return CountSeen(each.up) == 1; })) << each.action;
        ASSERT_EQ(CountSeen(each.down), 1);
        EXPECT_EQ(LastSeen(each.down)->lParam, MAKELPARAM(50, 80));
        // The button's own MK_ flag is set in wParam while it is down and clear again in its up
        // message.
        EXPECT_EQ(LastSeen(each.down)->wParam & each.heldFlag, each.heldFlag);
        EXPECT_EQ(LastSeen(each.up)->wParam & each.heldFlag, 0u);
    }

    // The wheel: one notch is 120, towards the user negative; screen coordinates.
    seen.clear();
    // Button 4 is a notch away from the user, so the delta is +120. The lParam stays at screen
    // (150, 180), not the client (50, 80) of the button messages.
    Shell("xdotool click 4");
    ASSERT_TRUE(PumpUntil([] { return CountSeen(WM_MOUSEWHEEL) == 1; }));
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(LastSeen(WM_MOUSEWHEEL)->wParam), WHEEL_DELTA);
    EXPECT_EQ(LastSeen(WM_MOUSEWHEEL)->lParam, MAKELPARAM(150, 180));
    seen.clear();
    // Button 5 is a notch towards the user, so the delta is -120.
    Shell("xdotool click 5");
    ASSERT_TRUE(PumpUntil([] { return CountSeen(WM_MOUSEWHEEL) == 1; }));
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(LastSeen(WM_MOUSEWHEEL)->wParam), -WHEEL_DELTA);
}

TEST_F(Input, MotionIsMergedWhileQueued)
{
    // Three moves along y = 120 produce three motion events.
    for (int x : {120, 130, 140})
        Shell("xdotool mousemove " + std::to_string(x) + " 120");
    // Let every motion reach the queue before anything is taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    MSG message;
    int moves = 0;
    LPARAM last = 0;
    // Drains the queue without dispatching and counts only the motion messages.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message != WM_MOUSEMOVE)
            continue;
        ++moves;
        last = message.lParam;
    }
    // Only the newest motion survives: screen (140, 120) becomes client (40, 20).
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(last, MAKELPARAM(40, 20));
}

class Accelerators : public Input {
protected:
    void SetUp() override
    {
        // Table 113 maps Escape and Alt+X to 40006 and Alt+Return to 40003. It is registered
        // before LoadAcceleratorsA looks it up, and both happen before Input::SetUp creates the
        // window.
        ProgramResources resources;
        resources.acceleratorTables.push_back(
            {113, {{FVIRTKEY, VK_ESCAPE, 40006}, {FVIRTKEY | FALT, VK_RETURN, 40003}, {FVIRTKEY | FALT, 'X', 40006}}});
        RegisterProgramResources(resources);
        table = LoadAcceleratorsA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(113));
        Input::SetUp();
    }
    void TearDown() override
    {
        // The handle may be destroyed only once, so a second destroy must fail. Registering empty
        // resources afterwards leaves no tables for later tests.
        EXPECT_TRUE(DestroyAcceleratorTable(table));
        EXPECT_FALSE(DestroyAcceleratorTable(table));
        RegisterProgramResources({});
        Input::TearDown();
    }

    // Runs the loop the program runs: accelerators first, then dispatch.
    std::vector<WORD> CommandsFrom(const std::string& keys)
    {
        seen.clear();
        Shell("xdotool key " + keys);
        // Done when every key of the chord has come up.
        int keyCount = 1 + static_cast<int>(std::count(keys.begin(), keys.end(), '+'));
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        std::vector<WORD> commands;
        // The three-second deadline means a key-up that never arrives fails the comparison instead
        // of hanging the test.
        while (std::chrono::steady_clock::now() < deadline && CountSeen(WM_KEYUP) + CountSeen(WM_SYSKEYUP) < keyCount) {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                // A translated message is not dispatched, so its key never reaches the window
                // procedure as a key.
                if (TranslateAcceleratorA(window, table, &message))
                    continue;
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (const Seen& each : seen)
            if (each.message == WM_COMMAND) {
                // A high word of 1 marks a command that came from an accelerator.
                EXPECT_EQ(HIWORD(each.wParam), 1) << "from an accelerator";
                commands.push_back(LOWORD(each.wParam));
            }
        return commands;
    }

    HACCEL table = nullptr;
};

TEST_F(Accelerators, TurnTheirKeysIntoCommands)
{
    ASSERT_NE(table, nullptr);
    struct Case {
        const char* keys;
        std::vector<WORD> commands;
    };
    // Plain x and Return match no entry without Alt. ctrl+alt+x carries a modifier no entry names,
    // so it matches nothing either.
    const Case cases[] = {
        {"Escape", {40006}}, {"alt+Return", {40003}}, {"alt+x", {40006}}, {"x", {}}, {"Return", {}}, {"ctrl+alt+x", {}},
    };
    for (const Case& each : cases)
        EXPECT_EQ(CommandsFrom(each.keys), each.commands) << each.keys;
    // A translated key never reaches the procedure as a key.
    CommandsFrom("Escape");
    EXPECT_EQ(CountSeen(WM_KEYDOWN), 0);
}

TEST_F(Accelerators, UnknownTablesAndWindowsTranslateNothing)
{
    // A hand-built key-down for Escape, the first entry of table 113.
    MSG key{window, WM_KEYDOWN, VK_ESCAPE, 1, 0, {0, 0}};
    // A null table and a handle that is no window both translate nothing; the same message with
    // both valid gives 1.
    EXPECT_EQ(TranslateAcceleratorA(window, nullptr, &key), 0);
    EXPECT_EQ(TranslateAcceleratorA(reinterpret_cast<HWND>(uintptr_t{1}), table, &key), 0);
    EXPECT_EQ(TranslateAcceleratorA(window, table, &key), 1);
    // No table 114 was registered, so the load fails.
    EXPECT_EQ(LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(114)), nullptr);
}

}  // namespace
