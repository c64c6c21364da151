/*
 * Starts Xvfb in a child process, lets it pick a free display number and reads that number back
 * over a pipe. Kill or the destructor kills and reaps the child. If the pipe, the exec or the read
 * fails, Name stays empty.
 */
#include "private_x_server.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

PrivateXServer::PrivateXServer(const std::string& screen, const std::vector<std::string>& options)
{
    int numberPipe[2];
    if (pipe(numberPipe) != 0)
        return;
    pid = fork();
    if (pid == 0) {
        close(numberPipe[0]);
        std::vector<std::string> args = {"Xvfb",     "-displayfd", std::to_string(numberPipe[1]),
                                         "-screen",  "0",          screen,
                                         "-noreset", "-nolisten",  "tcp"};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    close(numberPipe[1]);
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    pollfd source{numberPipe[0], POLLIN, 0};
    char c = 0;
    // Reads one byte at a time until a newline, end of file, or 30 s with no data. For example,
    // "1\n" gives the name ":1".
    while (poll(&source, 1, 30000) > 0 && read(numberPipe[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(numberPipe[0]);
    if (!number.empty())
        name = ":" + number;
}

PrivateXServer::~PrivateXServer()
{
    Kill();
}

void PrivateXServer::Kill()
{
    // After a kill, or when no child was started, pid is not positive, so a second call does
    // nothing.
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}
