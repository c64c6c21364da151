/*
 * Checks that the Win32 cursor calls act on the real X pointer. Each test moves or reads the
 * pointer both through Win32 and through xdotool run in a shell, and expects the two to agree.
 * Both helpers start from (-1, -1), so a read that fails shows up as a mismatch instead of a stale
 * value. CursorTest's TearDown releases any clip before the base fixture's, so a clip test that
 * stops early does not leave the pointer confined for the tests after it.
 */
#include "win32_test_support.h"

using namespace win32_test;

namespace {

// Parses the X= and Y= lines that getmouselocation --shell prints. The space in the format matches
// the newline between them, as any whitespace does in sscanf. A field that fails to parse keeps
// -1.
POINT PointerAsXdotoolSeesIt()
{
    POINT point{-1, -1};
    std::string location = Shell("xdotool getmouselocation --shell");
    sscanf(location.c_str(), "X=%d Y=%d", &point.x, &point.y);
    return point;
}

POINT CursorPos()
{
    POINT point{-1, -1};
    // The result of GetCursorPos is not checked here; the -1 start values make a failure visible
    // in the comparisons instead.
    GetCursorPos(&point);
    return point;
}

class CursorTest : public WindowTest {
protected:
    void TearDown() override
    {
        // ClipCursor(nullptr) releases any confinement. gtest runs TearDown even after a failed
        // ASSERT, so a clip is never left behind.
        ClipCursor(nullptr);
        WindowTest::TearDown();
    }
};

TEST_F(CursorTest, SetCursorPosMovesTheRealPointer)
{
    ASSERT_TRUE(SetCursorPos(321, 456));
    EXPECT_EQ(CursorPos().x, 321);
    EXPECT_EQ(CursorPos().y, 456);
    EXPECT_EQ(PointerAsXdotoolSeesIt().x, 321);
    EXPECT_EQ(PointerAsXdotoolSeesIt().y, 456);
    // The reverse direction: a move made outside Win32 must show up in GetCursorPos.
    Shell("xdotool mousemove 12 34");
    EXPECT_EQ(CursorPos().x, 12);
    EXPECT_EQ(CursorPos().y, 34);
    // A null output pointer is refused with FALSE.
    EXPECT_FALSE(GetCursorPos(nullptr));
}

TEST_F(CursorTest, ScreenAndClientCoordinatesConvertBothWays)
{
    // A popup has no frame, so its client origin is the window origin (200, 150). Screen (210,
    // 175) is therefore client (10, 25).
    HWND window = Create(WS_POPUP | WS_VISIBLE, 200, 150, 300, 200);
    ASSERT_NE(window, nullptr);
    // --sync blocks until the titled window is visible, so the conversions run only once the
    // window is on the display.
    Shell("xdotool search --sync --onlyvisible --name '^Win32 test$'");
    POINT point{210, 175};
    ASSERT_TRUE(ScreenToClient(window, &point));
    EXPECT_EQ(point.x, 10);
    EXPECT_EQ(point.y, 25);
    ASSERT_TRUE(ClientToScreen(window, &point));
    EXPECT_EQ(point.x, 210);
    EXPECT_EQ(point.y, 175);
    // A handle that belongs to no window must make the conversion fail.
    EXPECT_FALSE(ScreenToClient(reinterpret_cast<HWND>(uintptr_t{0x7ffffff0}), &point));
}

TEST_F(CursorTest, ClipCursorConfinesThePointerAndNullReleasesIt)
{
    HWND window = CreateFocused(WS_POPUP | WS_VISIBLE, 0, 0, 600, 500);
    ASSERT_NE(window, nullptr);
    // RECT is left, top, right, bottom, so the pointer may take x from 100 to 299 and y from 100
    // to 249.
    RECT box{100, 100, 300, 250};
    ASSERT_TRUE(ClipCursor(&box));
    RECT clip{};
    GetClipCursor(&clip);
    EXPECT_EQ(clip.right, 300);

    struct Case {
        int x, y;
        POINT expected;  // the right and bottom edges are outside the rectangle
    };
    // (500, 400) is past both far edges and stops at (299, 249). (10, 10) stops at the near corner
    // (100, 100). (200, 200) is inside and stays as it is.
    const Case cases[] = {{500, 400, {299, 249}}, {10, 10, {100, 100}}, {200, 200, {200, 200}}};
    for (const Case& each : cases) {
        Shell("xdotool mousemove " + std::to_string(each.x) + " " + std::to_string(each.y));
        EXPECT_EQ(PointerAsXdotoolSeesIt().x, each.expected.x) << each.x;
        EXPECT_EQ(PointerAsXdotoolSeesIt().y, each.expected.y) << each.y;
    }
    // SetCursorPos is clamped as well, so (0, 0) reads back as the box's top-left corner.
    SetCursorPos(0, 0);
    EXPECT_EQ(CursorPos().x, 100);
    EXPECT_EQ(CursorPos().y, 100);

    // The window still hears the buttons while the pointer is held.
    seen.clear();
    Shell("xdotool click 1");
    EXPECT_TRUE(PumpUntil([] { return CountSeen(WM_LBUTTONUP) == 1; }));

    // Once released, the same far move as the first case reaches (500, 400) unclamped.
    ASSERT_TRUE(ClipCursor(nullptr));
    Shell("xdotool mousemove 500 400");
    EXPECT_EQ(PointerAsXdotoolSeesIt().x, 500);
    EXPECT_EQ(PointerAsXdotoolSeesIt().y, 400);
}

TEST_F(CursorTest, ShowCursorKeepsADisplayCount)
{
    // The display count starts at 0, and each call returns the count after its change: two hides
    // give -1 and -2, and two shows return it to 0.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    // SetCursor returns the cursor it replaces. The first call shows the arrow was current; the
    // second shows null was.
    EXPECT_EQ(SetCursor(nullptr), arrow);
    EXPECT_EQ(SetCursor(arrow), nullptr);
    // Only the system's cursors, found through a null instance, exist; asking the program's own
    // module handle finds nothing.
    EXPECT_EQ(LoadCursorA(GetModuleHandleA(nullptr), IDC_ARROW), nullptr) << "no cursor resources";
}

}  // namespace
