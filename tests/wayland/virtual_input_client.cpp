/*
 * Runs quib-virtual-input as a child whose stdin and stdout are pipes, and treats it as ready only
 * once its first line reads "ready". Send writes one command line and waits for the answering line
 * to be "ok". The destructor closes both pipes, sends SIGTERM and reaps the child.
 */
#include "virtual_input.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

VirtualInput::VirtualInput(const std::vector<std::string>& environment)
{
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        return;
    pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        for (const std::string& entry : environment)
            putenv(const_cast<char*>(entry.c_str()));
        const std::string program = std::string(QUIB_BIN_DIR) + "/quib-virtual-input";
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        // Reached only if exec fails; the parent's ReadLine then sees end of file and ready stays
        // false.
        _exit(127);
    }
    // Closing the parent's copies of the child's ends lets a read see end of file once the child
    // exits.
    close(in[0]);
    close(out[1]);
    toChild = in[1];
    fromChild = out[0];
    std::string line;
    ready = ReadLine(&line) && line == "ready";
}

VirtualInput::~VirtualInput()
{
    if (toChild >= 0)
        close(toChild);
    if (fromChild >= 0)
        close(fromChild);
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

bool VirtualInput::ReadLine(std::string* line)
{
    line->clear();
    char c = 0;
    // Reads one byte at a time so nothing past the newline leaves the pipe; false on end of file
    // or error.
    while (read(fromChild, &c, 1) == 1) {
        if (c == '\n')
            return true;
        *line += c;
    }
    return false;
}

bool VirtualInput::Send(const std::string& command)
{
    const std::string text = command + "\n";
    // A short write counts as failure.
    if (write(toChild, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        return false;
    std::string answer;
    return ReadLine(&answer) && answer == "ok";
}
