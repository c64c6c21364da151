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

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Makes a fresh folder under the system temporary directory and removes it, with everything
// inside, when the object is destroyed, so each case starts from an empty tree.
class TempTree {
public:
    TempTree()
    {
        std::string pattern = (fs::temp_directory_path() / "quib-lookup-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, which is why the pattern is a writable string.
        root = mkdtemp(pattern.data());
    }
    ~TempTree() { fs::remove_all(root); }
    // Creates the named subfolder, nested levels included, and returns it with a trailing slash,
    // the form the folder fields take.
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
        // A new tree per case keeps one case's files from being found by the next.
        const WallPictureFolders folders{tree.Folder("user"), tree.Folder("program"), tree.Folder("data")};
        for (const std::string& file : c.files)
            std::ofstream(tree.root / file) << "x";
        // The lookup is always asked for the JPEG name; the PNG cases show that it also tries the
        // .png name.
        const std::optional<std::string> path = FindWallPicture(folders, "kita.jpg");
        EXPECT_EQ(path.has_value(), c.found != nullptr) << c.name;
        // When nothing is expected, both sides reduce to the empty string.
        EXPECT_EQ(path.value_or(""), c.found ? (tree.root / c.found).string() : "") << c.name;
    }
}

// A name in the user's folder that cannot be read is still the user's picture:
// taking the program's in its place would hide what went wrong.
TEST(WallPictureLookup, TakesANameThatIsThereEvenWhenItCannotBeRead)
{
    const struct {
        const char* name;
        void (*make)(const fs::path& kita);
    } cases[] = {
        {"a link to nothing", [](const fs::path& kita) { fs::create_symlink(kita.parent_path() / "gone.jpg", kita); }},
        {"a link to itself", [](const fs::path& kita) { fs::create_symlink(kita, kita); }},
        {"a FIFO", [](const fs::path& kita) { ASSERT_EQ(mkfifo(kita.c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        TempTree tree;
        // The data folder is empty, so only the user and program folders take part.
        const WallPictureFolders folders{tree.Folder("user"), tree.Folder("program"), ""};
        std::ofstream(tree.root / "program" / "kita.jpg") << "x";
        // The broken entry is made after the program's readable copy exists, so the program copy
        // would win if the lookup skipped names it cannot read.
        c.make(tree.root / "user" / "kita.jpg");
        EXPECT_EQ(FindWallPicture(folders, "kita.jpg").value_or(""), (tree.root / "user" / "kita.jpg").string())
            << c.name;
    }
}

TEST(WallPictureLookup, FindsPicturesAtPathsLongerThanTheOldBuffers)
{
    TempTree tree;
    // 400 characters and more, in names the file system takes.
    const std::string deep = tree.Folder(std::string(200, 'a') + "/" + std::string(200, 'b'));
    std::ofstream(deep + "kita.png") << "x";
    const WallPictureFolders folders{deep, "", ""};
    EXPECT_EQ(FindWallPicture(folders, "kita.jpg").value_or(""), deep + "kita.png");
}

TEST(WallPictureFolders, FollowTheXdgRulesForTheUsersFolder)
{
    // A relative XDG_CONFIG_HOME is ignored like an empty one, and with neither variable set the
    // user folder is empty.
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
        EXPECT_EQ(folders.user, c.user) << (c.xdgConfigHome ? c.xdgConfigHome : "(unset)");
        EXPECT_EQ(folders.program, "/opt/quib/bin/");
        // The data folder is the program folder with ../share/quib/ appended, left unresolved.
        EXPECT_EQ(folders.data, "/opt/quib/bin/../share/quib/");
    }
}

}  // namespace
