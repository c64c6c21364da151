// The Makefile's targets as people run them. `make install` as a packager runs
// it: staged under DESTDIR in a scratch folder, every file where Debian's
// screensaver hosts look for it, and the installed program running from there.
#include "private_display.h"
#include "saver_process.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Not the build's default (/usr/local): the installed files must follow PREFIX.
const std::string prefix = "/usr";

struct Output {
    int status;
    std::string text;  // standard output and error together
};

Output Shell(const std::string& command)
{
    Output output{-1, {}};
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.text.append(buffer, count);
    int status = pclose(pipe);
    output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

// The project's own make, outside the job server of a make that may have
// started the tests; environment is env(1)'s arguments.
Output RunMake(const std::string& arguments, const std::string& environment = "")
{
    return Shell("env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL " + environment + " make -s -C '" QUIB_SOURCE_DIR "' " +
                 arguments + " </dev/null");
}

// A target on this build.
Output Make(const std::string& target, const fs::path& stage)
{
    return RunMake(target + " BUILD='" QUIB_BUILD_DIR "' PREFIX='" + prefix + "' DESTDIR='" + stage.string() + "'");
}

// A display that takes the connection and never answers, as a hung X server
// does: a listening socket in the abstract namespace, where Xlib looks first.
class SilentDisplay {
public:
    SilentDisplay()
    {
        for (int number = 900; number < 1000 && name.empty(); ++number) {
            int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
            std::memcpy(address.sun_path + 1, path.data(), path.size());
            socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
            if (!fs::exists(path) && bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                listen(fd, 8) == 0) {
                listening = fd;
                name = XDisplayName(number);
            } else {
                close(fd);
            }
        }
    }
    ~SilentDisplay()
    {
        if (listening != -1)
            close(listening);
    }
    SilentDisplay(const SilentDisplay&) = delete;
    SilentDisplay& operator=(const SilentDisplay&) = delete;

    std::string name;

private:
    int listening = -1;
};

TEST(MakeRun, WithoutAnAnsweringDisplayStopsAtOnceWithAReasonBeforeBuilding)
{
    SilentDisplay silent;
    ASSERT_FALSE(silent.name.empty());
    struct Case {
        const char* name;
        std::string environment;  // for env(1)
        const char* reason;
    };
    const Case cases[] = {
        {"no DISPLAY", "-u DISPLAY", "DISPLAY is not set"},
        {"no server", "DISPLAY=:999", "does not answer"},
        {"a server that never answers", "DISPLAY=" + silent.name, "does not answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char pattern[] = "/tmp/quib-run-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const fs::path build = fs::path(pattern) / "build";
        Output run = RunMake("run BUILD='" + build.string() + "'", c.environment);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.text.find(c.reason), std::string::npos) << run.text;
        EXPECT_FALSE(fs::exists(build)) << "it configured a build first";
        fs::remove_all(pattern);
    }
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class Install : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quib-install-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        stage = pattern;
        Output made = Make("install", stage);
        ASSERT_EQ(made.status, 0) << made.text;
    }
    void TearDown() override { fs::remove_all(stage); }

    fs::path Installed(const std::string& path) const { return stage / fs::path(prefix).relative_path() / path; }

    // Every file and link below the stage (folders aside).
    int CountInstalled() const
    {
        int count = 0;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(stage))
            count += !entry.is_directory() || entry.is_symlink();
        return count;
    }

    fs::path stage;
};

struct InstalledFile {
    const char* path;
    fs::file_type type;
};

const InstalledFile installedFiles[] = {
    {"bin/quib", fs::file_type::regular},
    {"libexec/xscreensaver/quib", fs::file_type::symlink},
    {"share/quib/kita.jpg", fs::file_type::regular},
    {"share/quib/minami.jpg", fs::file_type::regular},
    {"share/quib/higashi.jpg", fs::file_type::regular},
    {"share/quib/nishi.jpg", fs::file_type::regular},
    {"share/quib/yuka.jpg", fs::file_type::regular},
    {"share/quib/tenjo.jpg", fs::file_type::regular},
    {"share/xscreensaver/config/quib.xml", fs::file_type::regular},
    {"share/applications/screensavers/quib.desktop", fs::file_type::regular},
    {"share/man/man6/quib.6", fs::file_type::regular},
};

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(Install, LaysOutEveryFileWhereDebiansHostsLookAndNothingElse)
{
    for (const InstalledFile& file : installedFiles)
        EXPECT_EQ(fs::symlink_status(Installed(file.path)).type(), file.type) << file.path;
    EXPECT_EQ(CountInstalled(), static_cast<int>(std::size(installedFiles)));

    EXPECT_NE(fs::status(Installed("bin/quib")).permissions() & fs::perms::others_exec, fs::perms::none);
    // Relative, so that the staged tree and the final one both hold together.
    const fs::path hack = Installed("libexec/xscreensaver/quib");
    EXPECT_TRUE(fs::read_symlink(hack).is_relative()) << fs::read_symlink(hack);
    EXPECT_EQ(fs::canonical(hack), fs::canonical(Installed("bin/quib")));

    for (const char* name : {"kita.jpg", "minami.jpg", "higashi.jpg", "nishi.jpg", "yuka.jpg", "tenjo.jpg"}) {
        const std::string built = Contents(fs::path(QUIB_BIN_DIR) / name);
        EXPECT_FALSE(built.empty()) << name;
        EXPECT_EQ(Contents(Installed(std::string("share/quib/") + name)), built) << name;
    }
}

struct FileCheck {
    const char* command;  // {desktop}, {xml}, {man} and {prefix} are filled in
    const char* expected;
};

const FileCheck fileChecks[] = {
    {"desktop-file-validate {desktop}", ""},
    {"sed -n 's/^Exec=//p' {desktop}", "{prefix}/libexec/xscreensaver/quib -root\n"},
    {"sed -n 's/^TryExec=//p' {desktop}", "{prefix}/libexec/xscreensaver/quib\n"},
    {"sed -n 's/^Categories=//p' {desktop}", "Settings;Screensaver;\n"},
    {"xmllint --noout {xml}", ""},
    {"xmllint --xpath 'string(/screensaver/@name)' {xml}", "quib\n"},
    {"xmllint --xpath 'string(/screensaver/command/@arg)' {xml}", "-root\n"},
    {"xmllint --xpath 'count(/screensaver/boolean[@arg-set=\"-fps\"])' {xml}", "1\n"},
    {"xmllint --xpath 'string-length(/screensaver/_description) > 200' {xml}", "true\n"},
    {"LC_ALL=C.UTF-8 groff -man -ww -z {man}", ""},
    {"lexgrog {man}", "{man}: \"quib - a fish-like creature swimming in a room of pictures\"\n"},
    {"LC_ALL=C.UTF-8 MANWIDTH=80 man -l {man} | grep -c '{prefix}/share/quib/'", "1\n"},
};

TEST_F(Install, DescribesItselfToTheHostsAndToMan)
{
    auto fill = [&](std::string text) {
        text = Replace(text, "{desktop}", Installed("share/applications/screensavers/quib.desktop").string());
        text = Replace(text, "{xml}", Installed("share/xscreensaver/config/quib.xml").string());
        text = Replace(text, "{man}", Installed("share/man/man6/quib.6").string());
        return Replace(text, "{prefix}", prefix);
    };
    for (const FileCheck& check : fileChecks) {
        Output output = Shell(fill(check.command));
        EXPECT_EQ(output.text, fill(check.expected)) << check.command;
    }
}

TEST_F(Install, UninstallTakesAwayEveryFileItLaidOut)
{
    Output removed = Make("uninstall", stage);
    ASSERT_EQ(removed.status, 0) << removed.text;
    EXPECT_EQ(CountInstalled(), 0);
    EXPECT_FALSE(fs::exists(Installed("share/quib")));
}

// The installed program, started as a person would and as xscreensaver does,
// finds its pictures away from the build: the title changes once the scene's
// device objects, the room's pictures among them, are made; a missing picture
// would show an error box instead.
class InstalledProgram : public Install, public ::testing::WithParamInterface<const char*> {};

TEST_P(InstalledProgram, FindsItsPicturesAndShowsTheScene)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    SaverProcess saver(Installed(GetParam()).string(), {"/s"});
    EXPECT_NE(WaitForWindowNamed(display, "CubeMap: Environment cube-mapping", 60s), 0u);
    Xdotool("key q");
    EXPECT_EQ(saver.WaitForExit(20s), 0);
    XCloseDisplay(display);
}

INSTANTIATE_TEST_SUITE_P(Path, InstalledProgram, ::testing::Values("bin/quib", "libexec/xscreensaver/quib"),
                         [](const ::testing::TestParamInfo<const char*>& paramInfo) {
                             return std::string(paramInfo.param).find("libexec") == 0 ? "XscreensaverHack" : "Program";
                         });

}  // namespace
