#include "scene/wall_picture_lookup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <sys/stat.h>

namespace {

// snprintf into a path buffer; false when the result would not fit.
template <typename... Parts>
bool FormatPath(char path[wallPicturePathSize], const char* format, Parts... parts)
{
    const int length = std::snprintf(path, wallPicturePathSize, format, parts...);
    if (length < 0 || static_cast<std::size_t>(length) >= wallPicturePathSize) {
        path[0] = '\0';
        return false;
    }
    return true;
}

// $XDG_CONFIG_HOME/quib/, or $HOME/.config/quib/; a relative XDG_CONFIG_HOME
// is ignored, as the XDG rules say.
void UserFolder(char folder[wallPicturePathSize])
{
    folder[0] = '\0';
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        FormatPath(folder, "%s/quib/", config);
        return;
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        FormatPath(folder, "%s/.config/quib/", home);
}

bool Exists(const char* path)
{
    struct stat status {};
    return stat(path, &status) == 0;
}

}  // namespace

WallPictureFolders WallPictureFoldersOf(const char* programFolder)
{
    WallPictureFolders folders{};
    UserFolder(folders.user);
    FormatPath(folders.program, "%s", programFolder);
    // Relative to the program, so that an installation staged under DESTDIR
    // or moved to another prefix still finds its pictures.
    FormatPath(folders.data, "%s%s/", programFolder, QUIB_DATA_DIR_FROM_PROGRAM);
    return folders;
}

bool FindWallPicture(const WallPictureFolders& folders, const char* fileName, char path[wallPicturePathSize])
{
    const char* dot = std::strrchr(fileName, '.');
    const int stemLength = dot ? static_cast<int>(dot - fileName) : static_cast<int>(std::strlen(fileName));
    for (const char* folder : {folders.user, folders.program, folders.data}) {
        if (folder[0] == '\0')
            continue;
        if ((FormatPath(path, "%s%s", folder, fileName) && Exists(path)) ||
            (FormatPath(path, "%s%.*s.png", folder, stemLength, fileName) && Exists(path)))
            return true;
    }
    path[0] = '\0';
    return false;
}
