/*
 * Checks PidFile in a fresh folder. It writes the process id and a newline when constructed, and
 * Written reports whether that worked and, if not, why. The file is removed on destruction, but
 * one whose content another writer has replaced is left. A symlink at the path is replaced rather
 * than written through.
 */
#include "shell/pid_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class PidFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp fills in the pattern in place, and a failure stops the test before folder is
        // used.
        char pattern[] = "/tmp/quib-pidfile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

TEST_F(PidFileTest, HoldsTheProcessIdWhileItLivesAndGoesAway)
{
    const fs::path path = folder / "quib.pid";
    {
        PidFile file(path);
        std::string why;
        EXPECT_TRUE(file.Written(&why)) << why;
        EXPECT_EQ(Read(path), std::to_string(getpid()) + "\n");
        // Nothing else is left beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(PidFileTest, APlantedLinkIsReplacedNotFollowed)
{
    const fs::path target = folder / "precious";
    std::ofstream(target) << "keep me\n";
    const fs::path path = folder / "quib.pid";
    fs::create_symlink(target, path);
    {
        PidFile file(path);
        std::string why;
        EXPECT_TRUE(file.Written(&why)) << why;
        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_EQ(Read(path), std::to_string(getpid()) + "\n");
    }
    EXPECT_EQ(Read(target), "keep me\n");
}

TEST_F(PidFileTest, AFileOfAnotherProcessIsLeftAlone)
{
    const fs::path path = folder / "quib.pid";
    {
        PidFile file(path);
        // Another saver took the name since.
        std::ofstream(path) << "1\n";
    }
    EXPECT_EQ(Read(path), "1\n");
}

TEST_F(PidFileTest, AnUnwritableFolderIsReportedWithTheFile)
{
    // The parent folder does not exist, so the write fails and the reason must name the path.
    PidFile file(folder / "missing" / "quib.pid");
    std::string why;
    EXPECT_FALSE(file.Written(&why));
    EXPECT_NE(why.find("missing/quib.pid"), std::string::npos) << why;
}

}  // namespace
