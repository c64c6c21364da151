// SDL shows a message box from a forked child. A thread of ours caught in the
// middle of its work at that moment (inside malloc, inside Xlib) would leave
// the child a lock that no thread of the child ever releases: glibc's malloc
// guards against that, AddressSanitizer's allocator does not. Work done under
// this guard is never cut by a fork; the fork waits for it to end.
#pragma once

#include <mutex>

std::unique_lock<std::mutex> HoldOffForks();
