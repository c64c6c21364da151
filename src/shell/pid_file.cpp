/*
 * Writes the process id to a temporary name and renames it into place. On destruction it removes
 * the file only while the file still holds this process's id.
 */
#include "shell/pid_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

PidFile::PidFile(std::string filePath) : path(std::move(filePath))
{
    if (path.empty())
        return;
    const std::string text = std::to_string(getpid()) + "\n";
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    // O_EXCL: a file or link already at the temporary name is never written through.
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    // A short write counts as a failure, and close is checked too, since it can report a delayed
    // write error.
    bool done = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0 && close(fd) != 0)
        done = false;
    if (done && rename(temporary.c_str(), path.c_str()) == 0)
        return;
    error = "cannot write the pid file " + path + ": " + std::strerror(errno);
    if (fd >= 0)
        unlink(temporary.c_str());
    // With path cleared, the destructor leaves any file already at that name alone.
    path.clear();
}

PidFile::~PidFile()
{
    if (path.empty())
        return;
    std::ifstream file(path);
    std::stringstream held;
    held << file.rdbuf();
    // If another process has since put its own id here, the file is kept.
    if (held.str() == std::to_string(getpid()) + "\n")
        unlink(path.c_str());
}

bool PidFile::Written(std::string* why) const
{
    *why = error;
    return error.empty();
}
