// The one logging path: off unless QUIB_DEBUG asks for it, always on for
// faults that must be seen, and a refusal that returns its code, names the
// check and its values, and records its id.
#include "platform/win32/debug_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// The code every refusal in these tests returns; the expected lines print it in hex.
constexpr HRESULT kInvalidCall = static_cast<HRESULT>(0x8876086C);

// Refuses any State of 256 or more at the level it is given. The written line quotes the condition
// as written and each value listed after the reason name.
HRESULT SetRenderState(DWORD State, LogLevel level)
{
    constexpr DWORD kRenderStateCount = 256;
    REFUSE_IF_AT(level, State >= kRenderStateCount, kInvalidCall, RenderStateUnknown, State, kRenderStateCount);
    return 0;
}

#define LAST_SAMPLER 15

// The first check lists values of several types. The expected line shows a string quoted, a float,
// a null pointer as null, and a whole expression under its own text. The texture check runs only
// when the sampler is in range.
HRESULT SetSamplerState(DWORD Sampler, const char* name, float bias, const void* texture)
{
    REFUSE_IF(Sampler > LAST_SAMPLER, kInvalidCall, SamplerOutOfRange, Sampler, name, bias, texture,
              std::min(Sampler, DWORD{15}));
    REFUSE_IF(texture == nullptr, kInvalidCall, NoTexture);
    return 0;
}

// One setting of the QUIB_DEBUG switch and one log level, with whether a line must reach standard
// error.
struct SwitchCase {
    const char* value;  // nullptr: unset
    LogLevel level;
    bool written;
};

class DebugLogTest : public ::testing::TestWithParam<SwitchCase> {
protected:
    // Unsets the switch so that no case carries it into the next.
    void TearDown() override { unsetenv("QUIB_DEBUG"); }
};

TEST_P(DebugLogTest, RefusalReturnsItsCodeAndWritesOnlyWhenAsked)
{
    const SwitchCase c = GetParam();
    if (c.value)
        setenv("QUIB_DEBUG", c.value, 1);
    else
        unsetenv("QUIB_DEBUG");
    // Standard error is captured from here until GetCapturedStderr returns the text.
    testing::internal::CaptureStderr();
    EXPECT_EQ(SetRenderState(300, c.level), kInvalidCall);
    const std::string written = testing::internal::GetCapturedStderr();
    if (c.written)
        EXPECT_EQ(written,
                  "quib: SetRenderState refused (0x8876086C, RenderStateUnknown): State >= kRenderStateCount "
                  "[State = 300 (0x12C), kRenderStateCount = 256 (0x100)]\n");
    else
        EXPECT_EQ(written, "");
    // The refusal id is recorded under every switch setting, even when nothing is written.
    EXPECT_EQ(LastRefusal(), "RenderStateUnknown");
}

// Unset, empty and "0" keep Debug refusals silent, while "1" and "yes" write them. Always writes
// even when the switch is unset or "0".
INSTANTIATE_TEST_SUITE_P(
    Switch, DebugLogTest,
    ::testing::Values(SwitchCase{nullptr, LogLevel::Debug, false}, SwitchCase{"", LogLevel::Debug, false},
                      SwitchCase{"0", LogLevel::Debug, false}, SwitchCase{"1", LogLevel::Debug, true},
                      SwitchCase{"yes", LogLevel::Debug, true}, SwitchCase{nullptr, LogLevel::Always, true},
                      SwitchCase{"0", LogLevel::Always, true}));

TEST(Refusal, NamesEachValueAndWhichCheckFailed)
{
    setenv("QUIB_DEBUG", "1", 1);
    const int texel = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(SetSamplerState(16, "mip", 0.5f, nullptr), kInvalidCall);
    EXPECT_EQ(LastRefusal(), "SamplerOutOfRange");
    // Sampler 1 passes the range check, so the null texture trips the second check. That check
    // lists no values, so its line ends after the condition.
    EXPECT_EQ(SetSamplerState(1, nullptr, 0.0f, nullptr), kInvalidCall);
    EXPECT_EQ(LastRefusal(), "NoTexture");
    EXPECT_EQ(SetSamplerState(1, nullptr, 0.0f, &texel), 0);
    EXPECT_EQ(LastRefusal(), "NoTexture") << "a call that succeeds leaves the last refusal as it was";
    unsetenv("QUIB_DEBUG");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "quib: SetSamplerState refused (0x8876086C, SamplerOutOfRange): Sampler > LAST_SAMPLER "
              "[Sampler = 16, name = \"mip\", bias = 0.5, texture = null, std::min(Sampler, DWORD{15}) = 15]\n"
              "quib: SetSamplerState refused (0x8876086C, NoTexture): texture == nullptr\n");
}

}  // namespace
