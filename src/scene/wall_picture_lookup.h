// Where the room's pictures are read from: a person's own pictures in
// $XDG_CONFIG_HOME/quib (~/.config/quib by default) take the place of the
// program's, face by face; the program's lie beside it or, installed, in its
// data folder.
#pragma once

#include <optional>
#include <string>

// Each is empty or a prefix the file name is appended to, normally ending in '/'.
struct WallPictureFolders {
    std::string user;
    std::string program;
    std::string data;
};

// The folders to search for a program in `programFolder` (ending in its
// separator).
WallPictureFolders WallPictureFoldersOf(const std::string& programFolder);

// The first path that names something among the user's, the program's and
// the data folder, each tried with `fileName` ("kita.jpg") and then with its
// PNG name ("kita.png"); nothing when there is none. A name that is there but
// cannot be read (a link to nothing, a FIFO, a path too long) is still taken,
// so that reading it says why rather than another picture taking its place.
std::optional<std::string> FindWallPicture(const WallPictureFolders& folders, const std::string& fileName);
