/*
 * Tests the two argument gates. AnswerInformationSwitch handles --help, -h and --version by
 * writing to the given stream and returning an exit code, or returns nothing so the program
 * carries on. CheckArguments refuses unknown double-dash options with code 2 and warns on stderr
 * about lines it will not act on. Every stream is a temporary file read back afterwards, so
 * nothing reaches the terminal.
 */
#include "shell/information_switches.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Rewinds, reads at most 4096 bytes and closes the file, so each stream can be read back only
// once.
std::string ReadBack(std::FILE* file)
{
    std::string text(4096, '\0');
    std::rewind(file);
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    return text;
}

// What the switch check answers and writes for the arguments.
std::pair<std::optional<int>, std::string> Answer(const std::vector<std::string>& args)
{
    std::FILE* out = std::tmpfile();
    std::FILE* errors = std::tmpfile();
    std::optional<int> code = AnswerInformationSwitch(args, out, errors);
    // An answer that was written must leave the error stream empty.
    EXPECT_EQ(ReadBack(errors), "");
    return {code, ReadBack(out)};
}

TEST(InformationSwitchesTest, HelpAndVersionAnswerAndEverythingElsePassesOn)
{
    for (const char* help : {"--help", "-h"}) {
        auto [code, text] = Answer({help});
        EXPECT_EQ(code, 0) << help;
        for (const char* mentioned : {"/s", "/p", "/c", "/a", "-root", "-window-id", "XSCREENSAVER_WINDOW", "-fps"})
            EXPECT_NE(text.find(mentioned), std::string::npos) << help << " mentions " << mentioned;
    }
    // --version is answered even after a mode switch, as the name, QUIB_VERSION and a newline.
    auto [code, text] = Answer({"/s", "--version"});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(text, std::string("quib ") + QUIB_VERSION + "\n");

    // Near misses such as -H, --helpme, /h and -version are not information switches and write
    // nothing.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"/s"}, {"-root", "-fps"}, {"-H"}, {"--helpme"}, {"/h"}, {"-version"}}) {
        auto [passed, written] = Answer(args);
        EXPECT_FALSE(passed.has_value()) << (args.empty() ? "(none)" : args.front());
        EXPECT_TRUE(written.empty());
    }
}

// A full disk or a closed standard output is a failure, said on stderr.
TEST(InformationSwitchesTest, AnAnswerThatCannotBeWrittenFailsAndSaysWhy)
{
    const struct {
        const char* name;
        std::FILE* (*open)();
        const char* reason;
    } outputs[] = {
        {"a full device", [] { return std::fopen("/dev/full", "w"); }, "No space left on device"},
        {"a closed descriptor",
         [] {
             // The descriptor behind the FILE is closed while the FILE stays open, so its writes
             // fail with a bad descriptor.
             std::FILE* file = fdopen(dup(STDERR_FILENO), "w");
             close(fileno(file));
             return file;
         },
         "Bad file descriptor"},
    };
    for (const auto& output : outputs) {
        for (const char* arg : {"--help", "--version"}) {
            SCOPED_TRACE(std::string(output.name) + " " + arg);
            // First, so that it cannot take the number of the closed descriptor.
            std::FILE* errors = std::tmpfile();
            std::FILE* out = output.open();
            ASSERT_NE(out, nullptr);
            // Each failure gives exit code 1 and names the system's reason on stderr.
            EXPECT_EQ(AnswerInformationSwitch({arg}, out, errors), 1);
            std::fclose(out);
            EXPECT_EQ(ReadBack(errors), std::string("quib: cannot write to standard output: ") + output.reason + "\n");
        }
    }
}

struct ArgumentCase {
    std::vector<std::string> args;
    bool hosted;
    std::optional<int> code;
    // Only the first stderr line is compared here; the usage text that may follow is checked
    // separately.
    const char* said;  // the first line on stderr, or "" for nothing
};

TEST(InformationSwitchesTest, ArgumentsItDoesNotTakeAreToldAndUnknownLongOptionsEndIt)
{
    const ArgumentCase cases[] = {
        // Ours, with two dashes: refused, whatever letters they hold.
        {{"--stats"}, false, 2, "quib: unknown option --stats"},
        {{"/s", "--bogus"}, false, 2, "quib: unknown option --bogus"},
        {{"-root", "--speed"}, true, 2, "quib: unknown option --speed"},
        // The saver's own rule: a line without a mode does nothing, and now says so.
        {{"-bogus"}, false, std::nullopt, "quib: no mode in \"-bogus\", so nothing to do"},
        {{"hello", "world"}, false, std::nullopt, "quib: no mode in \"hello world\", so nothing to do"},
        {{"-fps"}, false, std::nullopt, "quib: no mode in \"-fps\", so nothing to do"},
        {{"/s", "-fps"}, false, std::nullopt, "quib: -fps works only in host mode (-root or -window-id)"},
        // Lines it takes say nothing.
        {{}, false, std::nullopt, ""},
        {{"/s"}, false, std::nullopt, ""},
        {{"-stats"}, false, std::nullopt, ""},  // holds -s: full screen, as the saver has always read it
        {{"/p", "1234"}, false, std::nullopt, ""},
        {{"--root", "--fps"}, true, std::nullopt, ""},
        {{"-window-id", "0x40", "-fps"}, true, std::nullopt, ""},
        {{"--"}, false, std::nullopt, "quib: no mode in \"--\", so nothing to do"},
    };
    for (const ArgumentCase& c : cases) {
        std::string line;
        for (const std::string& arg : c.args)
            line += arg + " ";
        SCOPED_TRACE(line);
        std::FILE* errors = std::tmpfile();
        EXPECT_EQ(CheckArguments(c.args, c.hosted, errors), c.code);
        const std::string said = ReadBack(errors);
        EXPECT_EQ(said.substr(0, said.find('\n')), c.said);
        const bool usageShown = said.find("Usage: quib") != std::string::npos;
        // Usage text must appear exactly when an exit code is returned or the line held no mode;
        // the -fps warning comes without it.
        EXPECT_EQ(usageShown, c.code.has_value() || said.find("no mode") != std::string::npos) << said;
    }
}

}  // namespace
