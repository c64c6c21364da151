#include "private_x_server.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

PrivateXServer::PrivateXServer(const std::string& screen)
{
    int numberPipe[2];
    if (pipe(numberPipe) != 0)
        return;
    pid = fork();
    if (pid == 0) {
        close(numberPipe[0]);
        std::string fd = std::to_string(numberPipe[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-noreset", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(numberPipe[1]);
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    pollfd source{numberPipe[0], POLLIN, 0};
    char c = 0;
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
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}
