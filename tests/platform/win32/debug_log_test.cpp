// The one logging path: off unless QUIB_DEBUG asks for it, always on for
// faults that must be seen, and a refusal that returns its code.
#include "platform/win32/debug_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct SwitchCase {
    const char* value;  // nullptr: unset
    LogLevel level;
    bool written;
};

class DebugLogTest : public ::testing::TestWithParam<SwitchCase> {
protected:
    void TearDown() override { unsetenv("QUIB_DEBUG"); }
};

TEST_P(DebugLogTest, RefusalReturnsItsCodeAndWritesOnlyWhenAsked)
{
    const SwitchCase c = GetParam();
    if (c.value)
        setenv("QUIB_DEBUG", c.value, 1);
    else
        unsetenv("QUIB_DEBUG");
    testing::internal::CaptureStderr();
    const HRESULT code = static_cast<HRESULT>(0x8876086C);
    EXPECT_EQ(Refuse(code, "SetRenderState", "State >= kRenderStateCount", c.level), code);
    const std::string written = testing::internal::GetCapturedStderr();
    if (c.written)
        EXPECT_EQ(written, "quib: SetRenderState refused (0x8876086C): State >= kRenderStateCount\n");
    else
        EXPECT_EQ(written, "");
}

INSTANTIATE_TEST_SUITE_P(
    Switch, DebugLogTest,
    ::testing::Values(SwitchCase{nullptr, LogLevel::Debug, false}, SwitchCase{"", LogLevel::Debug, false},
                      SwitchCase{"0", LogLevel::Debug, false}, SwitchCase{"1", LogLevel::Debug, true},
                      SwitchCase{"yes", LogLevel::Debug, true}, SwitchCase{nullptr, LogLevel::Always, true},
                      SwitchCase{"0", LogLevel::Always, true}));

}  // namespace
