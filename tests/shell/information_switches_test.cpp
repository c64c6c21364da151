#include "shell/information_switches.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// What the switch check answers and writes for the arguments.
std::pair<std::optional<int>, std::string> Answer(const std::vector<std::string>& args)
{
    std::FILE* out = std::tmpfile();
    std::optional<int> code = AnswerInformationSwitch(args, out);
    std::string text(4096, '\0');
    std::rewind(out);
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    return {code, text};
}

TEST(InformationSwitchesTest, HelpAndVersionAnswerAndEverythingElsePassesOn)
{
    for (const char* help : {"--help", "-h"}) {
        auto [code, text] = Answer({help});
        EXPECT_EQ(code, 0) << help;
        for (const char* mentioned : {"/s", "/p", "/c", "/a", "-root", "-window-id", "XSCREENSAVER_WINDOW", "-fps"})
            EXPECT_NE(text.find(mentioned), std::string::npos) << help << " mentions " << mentioned;
    }
    auto [code, text] = Answer({"/s", "--version"});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(text, std::string("quib ") + QUIB_VERSION + "\n");

    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"/s"}, {"-root", "-fps"}, {"-H"}, {"--helpme"}, {"/h"}, {"-version"}}) {
        auto [passed, written] = Answer(args);
        EXPECT_FALSE(passed.has_value()) << (args.empty() ? "(none)" : args.front());
        EXPECT_TRUE(written.empty());
    }
}

}  // namespace
