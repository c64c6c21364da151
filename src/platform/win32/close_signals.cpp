/*
 * Turns SIGTERM, SIGINT and SIGHUP into a request to close instead of an immediate end. The
 * handler stores the first signal's number and writes a byte to a non-blocking pipe, so an event
 * loop can wait on CloseSignalDescriptor and drain it with TakeCloseSignal. A second signal, or
 * any signal while a CloseSignalsEndAtOnce object is alive, ends the process with that signal's
 * default action. WatchCloseSignals must run before the descriptor is valid; later calls do
 * nothing.
 */
#include "platform/win32/close_signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int closeSignals[] = {SIGTERM, SIGINT, SIGHUP};

int pipeEnds[2] = {-1, -1};
volatile sig_atomic_t closeAsked = 0;  // the first signal's number
volatile sig_atomic_t endAtOnce = 0;   // CloseSignalsEndAtOnce objects alive

void OnCloseSignal(int number)
{
    if (closeAsked || endAtOnce) {
        // Asked again while closing, or while nothing can take the request:
        // end now, as the signal would by default.
        EndAsSignalled(number);
    }
    closeAsked = number;
    // write can change errno, and the interrupted code may still be reading it.
    int savedErrno = errno;
    char byte = 1;
    // The pipe is non-blocking, so a full pipe loses only the byte; closeAsked is already set.
    [[maybe_unused]] ssize_t written = write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

}  // namespace

void WatchCloseSignals()
{
    if (pipeEnds[0] != -1)
        return;
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }
    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by these signals resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int number : closeSignals)
        sigaction(number, &action, nullptr);
}

int CloseSignalDescriptor()
{
    return pipeEnds[0];
}

int TakeCloseSignal()
{
    if (pipeEnds[0] == -1)
        return 0;
    char buffer[16];
    bool arrived = false;
    // Reads until the non-blocking pipe is empty, so several signals are taken as one request.
    while (read(pipeEnds[0], buffer, sizeof buffer) > 0)
        arrived = true;
    return arrived ? static_cast<int>(closeAsked) : 0;
}

int CloseSignalAsked()
{
    return closeAsked;
}

void EndAsSignalled(int number)
{
    std::signal(number, SIG_DFL);
    // If raise returns, the process still ends with 128 plus the number, the status a shell
    // reports for that signal.
    raise(number);
    _exit(128 + number);
}

CloseSignalsEndAtOnce::CloseSignalsEndAtOnce()
{
    // A close already asked for but not yet taken ends the process as soon as such an object is
    // made.
    if (closeAsked)
        EndAsSignalled(closeAsked);
    endAtOnce = endAtOnce + 1;
}

CloseSignalsEndAtOnce::~CloseSignalsEndAtOnce()
{
    endAtOnce = endAtOnce - 1;
}
