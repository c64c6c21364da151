/*
 * Tests resource lookups against a registered ProgramResources table. It covers menus by numeric
 * or "#n" id, icons, bitmaps by name or number, how a menu's lifetime is tied to the window
 * holding it, the class icon published to the window manager as _NET_WM_ICON, and stock brushes.
 * The Resources fixture registers the sample table before the base setup and empties it after the
 * base teardown, so every test sees the same resources and later suites see none.
 */
#include "win32_test_support.h"

// After GoogleTest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>

using namespace win32_test;

namespace {

ProgramResources SampleResources()
{
    ProgramResources resources;
    // Icon 101 is 2x2 with four ARGB pixels; AWindowShowsItsClassIcon expects exactly these four
    // values after the width and height.
    resources.icons.push_back({101, 2, 2, {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0x00000000}});
    // One pixel where 2x2 needs four, so LoadIconA must refuse this icon.
    resources.icons.push_back({102, 2, 2, {0xFF0000FF}});  // pixels missing
    // Menu 141 is a bar with a single "&File" popup of four items; the separator's id 0 is why the
    // expected command list is {40002, 40011, 0, 40006}.
    resources.menus.push_back({141,
                               {{"&File",
                                 {{MF_STRING, 40002, "Config &display...\tF2"},
                                  {MF_STRING, 40011, "Configure &input...\tF3"},
                                  {MF_SEPARATOR, 0, ""},
                                  {MF_STRING, 40006, "E&xit\tESC"}}}}});
    // Found by its string name; LookupsByIdAndName checks its width of 2.
    resources.bitmaps.push_back({"IDB_SMALLWND", 2, 1, {0, 1}, {RGB(0, 0, 0), RGB(255, 255, 255)}});
    // The "#7" name is what lets MAKEINTRESOURCEA(7) find it; its first palette entry RGB(1, 2, 3)
    // is checked.
    resources.bitmaps.push_back({"#7", 1, 1, {0}, {RGB(1, 2, 3)}});
    return resources;
}

class Resources : public WindowTest {
protected:
    void SetUp() override
    {
        // The base teardown destroys the windows, and any menus they hold, before the table is
        // emptied in TearDown.
        RegisterProgramResources(SampleResources());
        WindowTest::SetUp();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        RegisterProgramResources({});
    }
    // The executable's own module handle, through which every program resource here is looked up.
    HINSTANCE program = GetModuleHandleA(nullptr);
};

TEST_F(Resources, MenusLoadWithTheirItemsAndFollowTheirWindow)
{
    HMENU menu = LoadMenuA(program, MAKEINTRESOURCEA(141));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 1);
    HMENU file = GetSubMenu(menu, 0);
    ASSERT_NE(file, nullptr);
    std::vector<UINT> commands;
    for (int i = 0; i < GetMenuItemCount(file); ++i)
        commands.push_back(GetMenuItemID(file, i));
    EXPECT_EQ(commands, (std::vector<UINT>{40002, 40011, 0, 40006}));
    // Index 4 is one past the last item, and an absent item gives all bits set.
    EXPECT_EQ(GetMenuItemID(file, 4), ~0u);

    // Detached and attached again, as the switch to full screen and back does.
    HWND window = Create();
    ASSERT_TRUE(SetMenu(window, menu));
    EXPECT_EQ(GetMenu(window), menu);
    ASSERT_TRUE(SetMenu(window, nullptr));
    EXPECT_EQ(GetMenu(window), nullptr);
    // SetMenu with nullptr only detaches, so the menu keeps its single item.
    EXPECT_EQ(GetMenuItemCount(menu), 1) << "a detached menu lives on";
    ASSERT_TRUE(SetMenu(window, menu));

    // Destroying the menu takes it off the window; destroying it again fails.
    EXPECT_TRUE(DestroyMenu(menu));
    // Destroying a menu still attached to a window also clears the window's menu.
    EXPECT_EQ(GetMenu(window), nullptr);
    EXPECT_FALSE(DestroyMenu(menu));
    // The popup handle from GetSubMenu dies with its parent, so its item count reports -1.
    EXPECT_EQ(GetMenuItemCount(file), -1) << "its popups went with it";
    EXPECT_FALSE(SetMenu(window, menu));

    // A window destroys the menu it still holds.
    HMENU second = LoadMenuA(program, MAKEINTRESOURCEA(141));
    SetMenu(window, second);
    DestroyWindow(window);
    // Cleared so TearDown does not destroy the window a second time.
    windows.clear();
    EXPECT_FALSE(DestroyMenu(second));
}

TEST_F(Resources, LookupsByIdAndName)
{
    EXPECT_EQ(LoadMenuA(program, MAKEINTRESOURCEA(142)), nullptr);
    // A plain name finds no menu, while "#141" resolves like the numeric id 141.
    EXPECT_EQ(LoadMenuA(program, "menu"), nullptr);
    HMENU byText = LoadMenuA(program, "#141");
    EXPECT_NE(byText, nullptr);
    DestroyMenu(byText);

    EXPECT_NE(LoadIconA(program, MAKEINTRESOURCEA(101)), nullptr);
    // Repeated loads of the same icon return the same handle.
    EXPECT_EQ(LoadIconA(program, MAKEINTRESOURCEA(101)), LoadIconA(program, MAKEINTRESOURCEA(101)));
    EXPECT_EQ(LoadIconA(program, MAKEINTRESOURCEA(102)), nullptr) << "a corrupt icon is not loaded";
    EXPECT_EQ(LoadIconA(program, MAKEINTRESOURCEA(103)), nullptr);
    // A null instance serves system icons such as IDI_APPLICATION, but not the program's own ids.
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(101)), nullptr);

    const BitmapResource* bitmap = FindBitmapResource(program, "IDB_SMALLWND");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width, 2);
    EXPECT_EQ(FindBitmapResource(program, "IDB_LARGEWND"), nullptr);
    ASSERT_NE(FindBitmapResource(program, MAKEINTRESOURCEA(7)), nullptr);
    EXPECT_EQ(FindBitmapResource(program, MAKEINTRESOURCEA(7))->palette[0], RGB(1, 2, 3));
    EXPECT_EQ(FindBitmapResource(program, nullptr), nullptr);
}

TEST_F(Resources, AWindowShowsItsClassIcon)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.hIcon = LoadIconA(program, MAKEINTRESOURCEA(101));
    windowClass.lpszClassName = "Iconed";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    HWND window = CreateWindowExA(0, "Iconed", "iconed", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, program, nullptr);
    ASSERT_NE(window, nullptr);
    // The window manager reads _NET_WM_ICON: width, height, then ARGB pixels.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // Reads up to 64 32-bit items from offset 0; the six expected items fit.
    XGetWindowProperty(display, XId(window), XInternAtom(display, "_NET_WM_ICON", False), 0, 64, False, AnyPropertyType,
                       &type, &format, &count, &remaining, &data);
    ASSERT_NE(data, nullptr);
    // Xlib hands 32-bit items over as longs, sign-extended.
    std::vector<unsigned long> icon;
    for (unsigned long i = 0; i < count; ++i)
        icon.push_back(reinterpret_cast<unsigned long*>(data)[i] & 0xFFFFFFFFul);
    XFree(data);
    XCloseDisplay(display);
    // Width 2, height 2, then icon 101's four pixels in the order they were given.
    EXPECT_EQ(icon, (std::vector<unsigned long>{2, 2, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0}));
    DestroyWindow(window);
    EXPECT_TRUE(UnregisterClassA("Iconed", nullptr));
}

// A plain test without the window fixture, since stock objects need no window or resources.
TEST(StockObjects, BrushesAreStockAndOtherKindsAreNot)
{
    HGDIOBJ black = GetStockObject(BLACK_BRUSH);
    ASSERT_NE(black, nullptr);
    EXPECT_TRUE(IsStockObject(black));
    EXPECT_NE(black, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetStockObject(13), nullptr);  // fonts are not served here
    // A null handle is not a stock object.
    EXPECT_FALSE(IsStockObject(nullptr));
}

}  // namespace
