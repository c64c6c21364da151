/*
 * Checks the process-level calls. GetModuleFileNameA reports the test binary under QUIB_BIN_DIR
 * and truncates into short buffers. QueryPerformanceCounter ticks in nanoseconds and advances
 * together with timeGetTime across a sleep.
 */
#include <cstdlib>
#include <cstring>

#include "win32_test_support.h"

namespace {

TEST(System, ModuleFileNameIsTheExecutablesPath)
{
    char path[4096];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(std::string(path), std::string(QUIB_BIN_DIR) + "/win32_tests");
    EXPECT_EQ(std::strlen(path), length);

    // A buffer too small is filled, terminated, and its size returned.
    char small[8];
    // The 8-byte buffer gets 7 characters plus a terminator, and returning the full size 8 signals
    // that the path was cut short.
    EXPECT_EQ(GetModuleFileNameA(GetModuleHandleA(nullptr), small, sizeof small), sizeof small);
    EXPECT_EQ(std::string(small), std::string(path, 7));
    // A null buffer yields 0 whatever size is claimed.
    EXPECT_EQ(GetModuleFileNameA(nullptr, nullptr, 10), 0u);
    EXPECT_EQ(GetModuleHandleA("other.dll"), nullptr);
}

TEST(System, ClocksAreMonotonicAndAgree)
{
    LARGE_INTEGER frequency{}, before{}, after{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 1000000000LL);
    ASSERT_TRUE(QueryPerformanceCounter(&before));
    DWORD millisecondsBefore = timeGetTime();
    Sleep(20);
    QueryPerformanceCounter(&after);
    DWORD elapsedMilliseconds = timeGetTime() - millisecondsBefore;
    long long elapsedNanoseconds = after.QuadPart - before.QuadPart;
    EXPECT_GE(elapsedNanoseconds, 20000000LL);
    EXPECT_GE(elapsedMilliseconds, 19u);
    // Both clocks timed the same 20 ms sleep; after converting nanoseconds to milliseconds, they
    // must differ by under 5 ms.
    EXPECT_LT(std::llabs(elapsedNanoseconds / 1000000 - static_cast<long long>(elapsedMilliseconds)), 5);
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

}  // namespace
