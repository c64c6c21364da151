/*
 * Checks the resources returned by BuiltInResources: a single menu, accelerator table, icon and
 * preview bitmap, each with a fixed id. The menu and the accelerators share command numbers, so
 * Exit, Esc and Alt+X all map to 40006. The icon and bitmap tests check pixel statistics rather
 * than exact images, so a redrawn picture passes as long as its proportions hold.
 */
#include <gtest/gtest.h>

#include <set>

#include "resources/program_resources.h"
#include "resources/resource_ids.h"
#include "platform/win32/win_keys.h"

namespace {

TEST(ProgramResources, MenuHasTheFileCommands)
{
    const ProgramResources resources = BuiltInResources();
    ASSERT_EQ(resources.menus.size(), 1u);
    const MenuResource& menu = resources.menus[0];
    EXPECT_EQ(menu.id, 141);
    ASSERT_EQ(menu.popups.size(), 1u);
    EXPECT_EQ(menu.popups[0].text, "&File");

    struct Item {
        UINT flags;
        WORD command;
        const char* text;
    };
    // Items are compared by position, so order matters; the separator carries command 0 and empty
    // text.
    const Item expected[] = {{MF_STRING, 40002, "Config &display...\tF2"},
                             {MF_STRING, 40011, "Configure &input...\tF3"},
                             {MF_SEPARATOR, 0, ""},
                             {MF_STRING, 40006, "E&xit\tESC"}};
    ASSERT_EQ(menu.popups[0].items.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(menu.popups[0].items[i].flags, expected[i].flags) << i;
        EXPECT_EQ(menu.popups[0].items[i].command, expected[i].command) << i;
        EXPECT_EQ(menu.popups[0].items[i].text, expected[i].text) << i;
    }
}

TEST(ProgramResources, AcceleratorsTurnEscAltEnterAndAltXIntoCommands)
{
    const ProgramResources resources = BuiltInResources();
    ASSERT_EQ(resources.acceleratorTables.size(), 1u);
    EXPECT_EQ(resources.acceleratorTables[0].id, 113);
    const std::vector<ACCEL>& entries = resources.acceleratorTables[0].entries;
    struct Key {
        BYTE modifiers;
        WORD key;
        WORD command;
    };
    const Key expected[] = {{0, VK_ESCAPE, 40006}, {FALT, VK_RETURN, 40003}, {FALT, 'X', 40006}};
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i) {
        // Only the four modifier bits of fVirt are compared, and every entry must carry FVIRTKEY,
        // so 'X' is read as a virtual-key code rather than a character.
        EXPECT_EQ(entries[i].fVirt & (FVIRTKEY | FALT | FCONTROL | FSHIFT), FVIRTKEY | expected[i].modifiers) << i;
        EXPECT_EQ(entries[i].key, expected[i].key) << i;
        EXPECT_EQ(entries[i].cmd, expected[i].command) << i;
    }
}

TEST(ProgramResources, IconIsTheCreatureOnAClearGround)
{
    const ProgramResources resources = BuiltInResources();
    ASSERT_EQ(resources.icons.size(), 1u);
    const IconResource& icon = resources.icons[0];
    EXPECT_EQ(icon.id, 101);
    // One ARGB word per pixel, so the count is width times height.
    ASSERT_EQ(icon.argbPixels.size(), static_cast<size_t>(icon.width * icon.height));
    int opaque = 0, clear = 0;
    for (uint32_t p : icon.argbPixels) {
        // The top byte is alpha; only fully opaque and fully clear pixels are counted, and partly
        // clear ones count toward neither.
        opaque += (p >> 24) == 0xFF;
        clear += (p >> 24) == 0;
    }
    // Each group must exceed a fifth of the pixels; for a 32 by 32 icon, integer division gives
    // more than 204.
    EXPECT_GT(opaque, icon.width * icon.height / 5);
    EXPECT_GT(clear, icon.width * icon.height / 5);
    // The first pixel is a corner and must be fully clear.
    EXPECT_EQ(icon.argbPixels[0] >> 24, 0u) << "corner";
}

TEST(ProgramResources, PreviewBitmapIsAnIndexedPictureOfTheCreatureInWater)
{
    const ProgramResources resources = BuiltInResources();
    ASSERT_EQ(resources.bitmaps.size(), 1u);
    const BitmapResource& bitmap = resources.bitmaps[0];
    EXPECT_EQ(bitmap.name, "IDB_SMALLWND");
    EXPECT_EQ(bitmap.width, 152);
    EXPECT_EQ(bitmap.height, 112);
    ASSERT_EQ(bitmap.pixels.size(), 152u * 112u);
    ASSERT_LE(bitmap.palette.size(), 256u);

    std::set<COLORREF> used;
    int warm = 0, watery = 0;
    for (BYTE index : bitmap.pixels) {
        // Every index must fall inside the palette, so a short palette fails here instead of being
        // read past its end.
        ASSERT_LT(index, bitmap.palette.size());
        const COLORREF c = bitmap.palette[index];
        used.insert(c);
        // COLORREF keeps red in the low byte, green in the next and blue in the third.
        const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        // Warm means red beats green by over 40 and blue by over 80; for example (200, 120, 60)
        // counts, since 200 > 160 and 200 > 140.
        warm += r > g + 40 && r > b + 80;
        watery += b > r + 40;
    }
    EXPECT_GT(used.size(), 100u) << "a picture, not a blank";
    const int total = 152 * 112;
    // With 17024 pixels this needs more than 851 warm pixels, and the next check needs more than
    // 5674 watery ones.
    EXPECT_GT(warm, total / 20) << "the creature";
    EXPECT_GT(watery, total / 3) << "the room's water";
}

}  // namespace
