/*
 * Checks PtrArray in both modes: by value it copies fixed-size items into its own storage and
 * compares them byte by byte, by reference it stores and compares the caller's addresses.
 */
#include "framework/ptr_array.h"

#include <gtest/gtest.h>

namespace {

struct Item {
    int a;
    short b;
};

TEST(PtrArrayTest, ByValueCopiesAndGrowsFromSixteenByDoubling)
{
    PtrArray array(PtrArray::Mode::ByValue, sizeof(Item));
    // Capacity is 16 from the first item and doubles when full: 17 items need 32, 33 need 64.
    const UINT capacities[] = {16, 16, 32, 32, 64};
    const UINT counts[] = {1, 16, 17, 32, 33};
    UINT added = 0;
    for (int step = 0; step < 5; ++step) {
        while (added < counts[step]) {
            // Both fields differ per item, so a copy that lost either would fail the checks below.
            Item item{static_cast<int>(added), static_cast<short>(-static_cast<int>(added))};
            ASSERT_EQ(array.Add(&item), S_OK);
            ++added;
        }
        EXPECT_EQ(array.Capacity(), capacities[step]) << "after " << added << " items";
    }
    ASSERT_EQ(array.Count(), 33u);
    for (UINT i = 0; i < array.Count(); ++i) {
        auto* item = static_cast<Item*>(array.GetItem(i));
        EXPECT_EQ(item->a, static_cast<int>(i));
        EXPECT_EQ(item->b, -static_cast<int>(i));
    }
}

TEST(PtrArrayTest, ContainsComparesBytesByValueAndAddressesByReference)
{
    PtrArray values(PtrArray::Mode::ByValue, 4);
    DWORD format = 22;
    values.Add(&format);
    DWORD sameValue = 22;
    DWORD other = 23;
    EXPECT_TRUE(values.Contains(&sameValue));
    EXPECT_FALSE(values.Contains(&other));

    PtrArray pointers(PtrArray::Mode::ByReference);
    int first = 1;
    int equalButElsewhere = 1;
    pointers.Add(&first);
    EXPECT_EQ(pointers.GetItem(0), &first);
    EXPECT_TRUE(pointers.Contains(&first));
    EXPECT_FALSE(pointers.Contains(&equalButElsewhere));
}

TEST(PtrArrayTest, ZeroItemSizeRefusesItems)
{
    // With zero-sized items every Add fails and nothing is counted.
    PtrArray array(PtrArray::Mode::ByValue, 0);
    int item = 0;
    EXPECT_EQ(array.Add(&item), E_FAIL);
    EXPECT_EQ(array.Count(), 0u);
}

}  // namespace
