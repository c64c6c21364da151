// A second process for the tests that look across processes or run without
// a display:
//   win32_helper window <class>          owns a window of that class: prints its
//                                         X id, serves messages until it is closed
//   win32_helper message-box <text> <caption>   shows a box, prints what it returned
//   win32_helper message-box-short-of-memory <text> <caption>
//                                         the same with only 6 MB of address space to
//                                         spare; ends with 0 when it returned IDOK
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/win32/windows.h"

namespace {

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
}

int OwnWindow(const char* className)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = OwnerProc;
    windowClass.lpszClassName = className;
    if (RegisterClassA(&windowClass) == 0)
        return 1;
    HWND window =
        CreateWindowExA(0, className, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    if (window == nullptr)
        return 1;
    std::printf("%lu\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window)));
    std::fflush(stdout);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "window") == 0)
        return OwnWindow(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "message-box-short-of-memory") == 0) {
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t limit = static_cast<rlim_t>(pages) * 4096 + (6 << 20);
        const rlimit address{limit, limit};
        setrlimit(RLIMIT_AS, &address);
        return MessageBoxA(nullptr, argv[2], argv[3], MB_OK | MB_ICONERROR) == IDOK ? 0 : 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "message-box") == 0) {
        std::printf("%d\n", MessageBoxA(nullptr, argv[2], argv[3], MB_OK | MB_ICONERROR));
        return 0;
    }
    return 2;
}
