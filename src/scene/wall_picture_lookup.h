// Where the room's pictures are read from: a person's own pictures in
// $XDG_CONFIG_HOME/quib (~/.config/quib by default) take the place of the
// program's, face by face; the program's lie beside it or, installed, in its
// data folder.
#pragma once

#include <cstddef>

// Both path buffers of the device start hold this many characters.
inline constexpr std::size_t wallPicturePathSize = 260;

// Each is empty or a prefix the file name is appended to, normally ending in '/'.
struct WallPictureFolders {
    char user[wallPicturePathSize];
    char program[wallPicturePathSize];
    char data[wallPicturePathSize];
};

// The folders to search for a program in `programFolder` (ending in its
// separator). A folder whose name does not fit is left empty.
WallPictureFolders WallPictureFoldersOf(const char* programFolder);

// Writes to `path` the first file that exists among the user's, the program's
// and the data folder, each tried with `fileName` ("kita.jpg") and then with
// its PNG name ("kita.png"). False when there is none, or none that fits.
bool FindWallPicture(const WallPictureFolders& folders, const char* fileName, char path[wallPicturePathSize]);
