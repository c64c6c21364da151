// --pidfile FILE: the saver's process id in FILE while it runs, so that an
// idle daemon's resume command can end it (pkill -F FILE). The file appears
// whole or not at all (written beside it, then renamed over it), and a link
// planted at its name is replaced, never followed.
#pragma once

#include <string>

class PidFile {
public:
    // Nothing is written for an empty path.
    explicit PidFile(std::string path);
    // Removes the file, if it still holds this process's id.
    ~PidFile();
    PidFile(const PidFile&) = delete;
    PidFile& operator=(const PidFile&) = delete;

    // False, with the reason, when the file could not be written.
    bool Written(std::string* why) const;

private:
    std::string path;
    std::string error;
};
