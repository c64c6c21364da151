#include "platform/win32/fork_guard.h"

#include <pthread.h>

namespace {

std::mutex& WorkUnderGuard()
{
    static std::mutex working;
    return working;
}

// Taken by a fork from its start to its end, in parent and child alike.
[[maybe_unused]] const int forkHandlers = pthread_atfork(
    [] { WorkUnderGuard().lock(); }, [] { WorkUnderGuard().unlock(); }, [] { WorkUnderGuard().unlock(); });

}  // namespace

std::unique_lock<std::mutex> HoldOffForks()
{
    return std::unique_lock(WorkUnderGuard());
}
