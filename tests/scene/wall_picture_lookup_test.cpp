// Which file each wall picture is read from: the user's folder, then the
// program's, then the installed data folder; the JPEG name, then the PNG name.
#include "scene/wall_picture_lookup.h"
#include "scoped_variable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class TempTree {
public:
    TempTree()
    {
        std::string pattern = (fs::temp_directory_path() / "quib-lookup-XXXXXX").string();
        root = mkdtemp(pattern.data());
    }
    ~TempTree() { fs::remove_all(root); }
    std::string Folder(const std::string& name) const
    {
        fs::create_directories(root / name);
        return (root / name).string() + "/";
    }
    fs::path root;
};

struct LookupCase {
    const char* name;
    std::vector<std::string> files;  // "folder/file" under the tree
    const char* found;               // "folder/file", or null when nothing is found
};

TEST(WallPictureLookup, TakesTheFirstFolderAndNameThatHoldsThePicture)
{
    const LookupCase cases[] = {
        {"user before program", {"user/kita.jpg", "program/kita.jpg", "data/kita.jpg"}, "user/kita.jpg"},
        {"program before data", {"program/kita.jpg", "data/kita.jpg"}, "program/kita.jpg"},
        {"data last", {"data/kita.jpg"}, "data/kita.jpg"},
        {"the user's PNG name", {"user/kita.png", "program/kita.jpg"}, "user/kita.png"},
        {"the JPEG name before the PNG name", {"user/kita.png", "user/kita.jpg"}, "user/kita.jpg"},
        {"other faces do not count", {"user/minami.jpg", "program/kita.jpg"}, "program/kita.jpg"},
        {"nowhere", {"user/kita.gif"}, nullptr},
    };
    for (const LookupCase& c : cases) {
        TempTree tree;
        WallPictureFolders folders{};
        tree.Folder("user").copy(folders.user, sizeof folders.user - 1);
        tree.Folder("program").copy(folders.program, sizeof folders.program - 1);
        tree.Folder("data").copy(folders.data, sizeof folders.data - 1);
        for (const std::string& file : c.files)
            std::ofstream(tree.root / file) << "x";
        char path[wallPicturePathSize];
        const bool found = FindWallPicture(folders, "kita.jpg", path);
        EXPECT_EQ(found, c.found != nullptr) << c.name;
        EXPECT_EQ(std::string(path), c.found ? (tree.root / c.found).string() : "") << c.name;
    }
}

TEST(WallPictureLookup, SkipsEmptyFoldersAndPathsThatDoNotFit)
{
    TempTree tree;
    std::ofstream(tree.root / "kita.jpg") << "x";
    WallPictureFolders folders{};
    // A long way round to the same folder, one character too long with "kita.jpg".
    std::string longWay = tree.root.string() + std::string(wallPicturePathSize, '/');
    longWay.resize(wallPicturePathSize - 8);
    longWay.copy(folders.program, sizeof folders.program - 1);
    char path[wallPicturePathSize];
    EXPECT_FALSE(FindWallPicture(folders, "kita.jpg", path));
    EXPECT_STREQ(path, "");

    longWay.resize(wallPicturePathSize - 9);
    std::fill(std::begin(folders.program), std::end(folders.program), '\0');
    longWay.copy(folders.program, sizeof folders.program - 1);
    EXPECT_TRUE(FindWallPicture(folders, "kita.jpg", path));
}

TEST(WallPictureFolders, FollowTheXdgRulesForTheUsersFolder)
{
    const struct {
        const char* xdgConfigHome;
        const char* home;
        const char* user;
    } cases[] = {
        {"/cfg", "/home/u", "/cfg/quib/"},
        {nullptr, "/home/u", "/home/u/.config/quib/"},
        {"", "/home/u", "/home/u/.config/quib/"},
        {"relative/cfg", "/home/u", "/home/u/.config/quib/"},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        ScopedVariable xdg("XDG_CONFIG_HOME", c.xdgConfigHome);
        ScopedVariable home("HOME", c.home);
        const WallPictureFolders folders = WallPictureFoldersOf("/opt/quib/bin/");
        EXPECT_STREQ(folders.user, c.user) << (c.xdgConfigHome ? c.xdgConfigHome : "(unset)");
        EXPECT_STREQ(folders.program, "/opt/quib/bin/");
        EXPECT_STREQ(folders.data, "/opt/quib/bin/../share/quib/");
    }
}

}  // namespace
