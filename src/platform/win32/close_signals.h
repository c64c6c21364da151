// SIGTERM, SIGINT and SIGHUP, the way screensaver hosts and the session stop a
// program, become a request to close: the handler only writes to a pipe, which
// wakes the message loop; the event pump then posts WM_CLOSE to each of our
// windows, as Windows does when a program is asked to end. A second signal
// while that close runs ends the process at once.
#pragma once

// Installs the handlers once. Before that (no window yet, so no loop that
// could take the request) the signals keep their default action.
void WatchCloseSignals();
// The pipe's read end, to wait on beside the display; -1 before installing.
int CloseSignalDescriptor();
// Empties the pipe; the signal that arrived since the last call, or 0.
int TakeCloseSignal();
// The signal that first asked the program to close, or 0.
int CloseSignalAsked();
// Ends the process the way the signal's default action would.
[[noreturn]] void EndAsSignalled(int number);

// While one lives (a message box waiting for the user, with no message loop
// to take a request), a close signal ends the process at once.
class CloseSignalsEndAtOnce {
public:
    CloseSignalsEndAtOnce();
    ~CloseSignalsEndAtOnce();
    CloseSignalsEndAtOnce(const CloseSignalsEndAtOnce&) = delete;
    CloseSignalsEndAtOnce& operator=(const CloseSignalsEndAtOnce&) = delete;
};
