// The leak check that ends every sanitizer run survives the threads of a
// library opened at run time, whatever addresses their TLS blocks get.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

TEST(LeakCheck, ReadsThreadsWhoseTlsBlocksStartJustPastAPage)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "no leak checker in this build";
#else
    void* module = dlopen((std::string(QUIB_BIN_DIR) + "/thread_block_module.so").c_str(), RTLD_NOW);
    ASSERT_NE(module, nullptr) << dlerror();
    const auto touch = reinterpret_cast<char* (*)()>(dlsym(module, "TouchThreadBlock"));
    ASSERT_NE(touch, nullptr);

    // The 48-byte blocks fill 64-byte chunks, so many start 16 bytes past a
    // page: the addresses the runtime once took for glibc 2.19's blocks.
    constexpr int kThreads = 32;
    std::atomic<int> pastAPage = 0;
    std::barrier touched(kThreads + 1), checked(kThreads + 1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            if (reinterpret_cast<uintptr_t>(touch()) % 4096 == 16)
                ++pastAPage;
            touched.arrive_and_wait();
            checked.arrive_and_wait();
        });
    }
    touched.arrive_and_wait();
    EXPECT_GT(pastAPage.load(), 0);
    // A crash here ends the process with LeakSanitizer's fatal error.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
    checked.arrive_and_wait();
    for (std::thread& thread : threads)
        thread.join();
    dlclose(module);
#endif
}

}  // namespace
