#include "private_display.h"

#include <X11/Xatom.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

int Spawn(const std::vector<const char*>& args, int keepFd = -1)
{
    int pid = fork();
    if (pid == 0) {
        // A test that dies leaves no server or window manager behind.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        for (int fd = 3; fd < 256; ++fd)
            if (fd != keepFd)
                close(fd);
        std::vector<char*> argv;
        for (const char* arg : args)
            argv.push_back(const_cast<char*>(arg));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void Stop(int pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// Xvfb picks a free display number and writes it to the descriptor it is given.
std::string StartServer(int* pid)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    std::string fd = std::to_string(fds[1]);
    *pid = Spawn({"Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                 fds[1]);
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    return number.empty() ? std::string() : ":" + number;
}

// Openbox names itself on the root window once it manages the screen.
bool ManagerRunning(Display* display)
{
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    bool running = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                      &format, &count, &remaining, &data) == Success &&
                   count == 1;
    if (data != nullptr)
        XFree(data);
    return running;
}

bool IsSaverWindow(Display* display, Window window)
{
    Atom mark = XInternAtom(display, "_QUIB_WINDOW_CLASS", False);
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    bool saver = XGetWindowProperty(display, window, mark, 0, 64, False, AnyPropertyType, &type, &format, &count,
                                    &remaining, &data) == Success &&
                 data != nullptr && std::string(reinterpret_cast<char*>(data), count) == "Tev WindowClassName";
    if (data != nullptr)
        XFree(data);
    return saver;
}

Window FindSaverWindow(Display* display, Window parent, int depth)
{
    Window root, parentOfParent;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, parent, &root, &parentOfParent, &children, &count) == 0)
        return 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        if (IsSaverWindow(display, children[i]))
            found = children[i];
        else if (depth > 1)
            found = FindSaverWindow(display, children[i], depth - 1);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

}  // namespace

PrivateDisplay::PrivateDisplay()
{
    std::string name = StartServer(&serverPid);
    if (name.empty())
        return;
    if (const char* previous = std::getenv("DISPLAY")) {
        previousDisplay = previous;
        hadDisplay = true;
    }
    setenv("DISPLAY", name.c_str(), 1);
    connection = XOpenDisplay(name.c_str());
    if (connection == nullptr)
        return;
    managerPid = Spawn({"openbox"});
    auto end = std::chrono::steady_clock::now() + 20s;
    while (!ManagerRunning(connection) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(50ms);
    if (!ManagerRunning(connection)) {
        XCloseDisplay(connection);
        connection = nullptr;
    }
}

PrivateDisplay::~PrivateDisplay()
{
    if (connection != nullptr)
        XCloseDisplay(connection);
    Stop(managerPid);
    Stop(serverPid);
    if (hadDisplay)
        setenv("DISPLAY", previousDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

Window WaitForFramedSaverWindow(Display* display, int limitMs)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < end) {
        XSync(display, False);
        if (Window window = FindSaverWindow(display, DefaultRootWindow(display), 2))
            return window;
        std::this_thread::sleep_for(50ms);
    }
    return 0;
}
