/*
 * Runs the work in a forked child that writes its result into a pipe and then sleeps until killed,
 * and the destructor kills and reaps that child.
 */
#include "holding_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

HoldingProcess::HoldingProcess(const std::function<unsigned long()>& work)
{
    int resultPipe[2];
    if (pipe(resultPipe) != 0)
        return;
    pid = fork();
    if (pid == 0) {
        const unsigned long value = work();
        if (write(resultPipe[1], &value, sizeof value) != sizeof value)
            _exit(1);
        for (;;)
            pause();
    }
    close(resultPipe[1]);
    // A child that dies before writing makes the read come up short, giving 0.
    if (read(resultPipe[0], &result, sizeof result) != sizeof result)
        result = 0;
    close(resultPipe[0]);
}

HoldingProcess::~HoldingProcess()
{
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}
