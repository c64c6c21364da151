// A process of the test's own that holds what the test itself must not (a
// connection to a display, a window of another client): it runs the given
// work, hands back its result, and lives until this object goes.
#pragma once

#include <sys/types.h>

#include <functional>

class HoldingProcess {
public:
    // The work runs in the forked child; its result is 0 when the child could not hand one back.
    explicit HoldingProcess(const std::function<unsigned long()>& work);
    ~HoldingProcess();
    HoldingProcess(const HoldingProcess&) = delete;
    HoldingProcess& operator=(const HoldingProcess&) = delete;

    unsigned long Result() const { return result; }

private:
    pid_t pid = -1;
    unsigned long result = 0;
};
