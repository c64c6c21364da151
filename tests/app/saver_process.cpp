#include "platform/win32/windows.h"

#include "saver_process.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr char saverClass[] = "Tev WindowClassName";

// The title as stored, whatever its encoding type (SDL stores UTF-8).
bool HasName(Display* display, Window window, const char* name)
{
    XTextProperty title{};
    if (XGetWMName(display, window, &title) == 0 || title.value == nullptr)
        return false;
    bool match = title.nitems == std::strlen(name) && std::memcmp(title.value, name, title.nitems) == 0;
    XFree(title.value);
    return match;
}

// Top-level windows, and their children once (SDL may wrap a window).
template <typename Test>
Window FindWindow(Display* display, Test test)
{
    Window root = DefaultRootWindow(display);
    Window parent;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count && found == 0; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
                test(children[i]))
                found = children[i];
        }
        XFree(children);
    }
    return found;
}

template <typename Test>
Window WaitFor(Display* display, Test test, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        XSync(display, False);
        if (Window window = FindWindow(display, test))
            return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

}  // namespace

SaverProcess::SaverProcess(const std::vector<std::string>& args)
    : SaverProcess(std::string(QUIB_BIN_DIR) + "/quib", args)
{}

SaverProcess::SaverProcess(const std::string& program, const std::vector<std::string>& args)
{
    pid = fork();
    if (pid == 0) {
        // Its own process group, so that what it forks (a message box) ends with it.
        setpgid(0, 0);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    setpgid(pid, pid);
}

SaverProcess::~SaverProcess()
{
    if (Running()) {
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

bool SaverProcess::Running()
{
    if (exitCode || pid <= 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

std::optional<int> SaverProcess::WaitForExit(std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (Running() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Running();
    return exitCode;
}

Window WaitForSaverWindow(Display*, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (HWND window = FindWindowA(saverClass, nullptr))
            return static_cast<Window>(reinterpret_cast<uintptr_t>(window));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

Window WaitForWindowNamed(Display* display, const char* name, std::chrono::milliseconds limit)
{
    return WaitFor(
        display, [&](Window w) { return HasName(display, w, name); }, limit);
}

bool SaverWindowExists(Display*)
{
    return FindWindowA(saverClass, nullptr) != nullptr;
}

void SendDeleteWindow(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

bool Xdotool(const std::string& args)
{
    return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}
