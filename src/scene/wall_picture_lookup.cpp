#include "scene/wall_picture_lookup.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace {

// $XDG_CONFIG_HOME/quib/, or $HOME/.config/quib/; a relative XDG_CONFIG_HOME
// is ignored, as the XDG rules say.
std::string UserFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/')
        return std::string(config) + "/quib/";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return std::string(home) + "/.config/quib/";
    return "";
}

// True unless the name is plainly absent: the link itself counts, not what it
// points to, and a name that cannot even be looked at is there for the reader
// to explain.
bool NamesSomething(const std::string& path)
{
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

}  // namespace

WallPictureFolders WallPictureFoldersOf(const std::string& programFolder)
{
    // Relative to the program, so that an installation staged under DESTDIR
    // or moved to another prefix still finds its pictures.
    return {UserFolder(), programFolder, programFolder + QUIB_DATA_DIR_FROM_PROGRAM + "/"};
}

std::optional<std::string> FindWallPicture(const WallPictureFolders& folders, const std::string& fileName)
{
    const std::string pngName = fileName.substr(0, fileName.rfind('.')) + ".png";
    for (const std::string* folder : {&folders.user, &folders.program, &folders.data}) {
        if (folder->empty())
            continue;
        for (const std::string& name : {fileName, pngName})
            if (NamesSomething(*folder + name))
                return *folder + name;
    }
    return std::nullopt;
}
