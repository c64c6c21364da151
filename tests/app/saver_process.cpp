/*
 * Starts the program in its own process group with fork and execv, and tracks its exit by polling
 * waitpid. It finds X windows by scanning the root's viewable children with a test function. Every
 * window search goes through ShownWindows, which ignores X errors while it looks, and the waiting
 * helpers repeat that scan every 50 ms. Running stores the exit status once the process is reaped,
 * so WaitForExit, Kill, Signal and the destructor all rely on that stored value.
 */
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
    // Compares the raw bytes and the length, so the name must match exactly, with no encoding
    // conversion.
    bool match = title.nitems == std::strlen(name) && std::memcmp(title.value, name, title.nitems) == 0;
    XFree(title.value);
    return match;
}

// The class the window layer marks its windows with.
bool HasSaverClass(Display* display, Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    // Reads up to 64 32-bit units (256 bytes) of _QUIB_WINDOW_CLASS and compares the whole value
    // with saverClass.
    bool match = XGetWindowProperty(display, window, XInternAtom(display, "_QUIB_WINDOW_CLASS", False), 0, 64, False,
                                    AnyPropertyType, &type, &format, &count, &left, &data) == Success &&
                 data != nullptr && std::string(reinterpret_cast<char*>(data), count) == saverClass;
    if (data != nullptr)
        XFree(data);
    return match;
}

bool IsMessageBox(Display* display, Window window)
{
    XClassHint hint{};
    if (XGetClassHint(display, window, &hint) == 0)
        return false;
    bool match = hint.res_name != nullptr && std::strcmp(hint.res_name, "message-box") == 0;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return match;
}

int IgnoreXError(Display*, XErrorEvent*)
{
    // Returning 0 lets Xlib drop the error, so a BadWindow from a window destroyed during the scan
    // does not end the test.
    return 0;
}

// Shown top-level windows that pass the test; a window that goes away while
// it is looked at is left out.
template <typename Test>
std::vector<Window> ShownWindows(Display* display, Test test)
{
    // This sync delivers earlier errors before the handler is swapped. The sync at the end
    // collects this scan's errors while IgnoreXError is still installed.
    XSync(display, False);
    auto previousHandler = XSetErrorHandler(IgnoreXError);
    Window root = DefaultRootWindow(display);
    Window parent;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> found;
    if (XQueryTree(display, root, &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
                test(children[i]))
                found.push_back(children[i]);
        }
        XFree(children);
    }
    XSync(display, False);
    XSetErrorHandler(previousHandler);
    return found;
}

template <typename Test>
Window FindWindow(Display* display, Test test)
{
    std::vector<Window> found = ShownWindows(display, test);
    // The first match in stacking order, or 0 when there is none.
    return found.empty() ? 0 : found.front();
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

SaverProcess::SaverProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& environment)
{
    pid = fork();
    if (pid == 0) {
        for (const std::string& entry : environment)
            putenv(const_cast<char*>(entry.c_str()));
        // Its own process group, so that what it forks (a message box) ends with it.
        setpgid(0, 0);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The parent sets the group too, so it exists before the parent can signal -pid, whichever
    // process runs first.
    setpgid(pid, pid);
}

SaverProcess::~SaverProcess()
{
    if (Running()) {
        // -pid signals the whole group, taking forked children such as a message box with it.
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

void SaverProcess::Kill()
{
    // Signals only the main process, not its group, then waits up to 10 s for it to exit.
    if (Running())
        kill(pid, SIGKILL);
    WaitForExit(std::chrono::seconds(10));
}

bool SaverProcess::Running()
{
    if (exitCode || pid <= 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
        // A process ended by a signal is recorded as 128 plus the signal number. For example,
        // SIGKILL (9) gives 137.
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

void SaverProcess::Signal(int number)
{
    if (Running())
        kill(pid, number);
}

std::optional<int> SaverProcess::WaitForExit(std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (Running() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // One more call reaps an exit that came during the last sleep.
    Running();
    return exitCode;
}

Window WaitForSaverWindow(Display* display, std::chrono::milliseconds limit)
{
    return WaitFor(
        display, [&](Window w) { return HasSaverClass(display, w); }, limit);
}

Window WaitForWindowNamed(Display* display, const char* name, std::chrono::milliseconds limit)
{
    return WaitFor(
        display, [&](Window w) { return HasName(display, w, name); }, limit);
}

Window WaitForMessageBox(Display* display, std::chrono::milliseconds limit)
{
    return WaitFor(
        display, [&](Window w) { return IsMessageBox(display, w); }, limit);
}

bool HasChildWindow(Display* display, Window window)
{
    Window root, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return false;
    if (children != nullptr)
        XFree(children);
    return count > 0;
}

bool SaverWindowExists(Display* display)
{
    return CountSaverWindows(display) > 0;
}

int CountSaverWindows(Display* display)
{
    XSync(display, False);
    return static_cast<int>(ShownWindows(display, [&](Window w) { return HasSaverClass(display, w); }).size());
}

bool WindowShown(Display* display, Window window)
{
    return !ShownWindows(display, [&](Window w) { return w == window; }).empty();
}

void WindowGeometry(Display* display, Window window, int* x, int* y, int* width, int* height)
{
    XWindowAttributes attributes{};
    Window child;
    XGetWindowAttributes(display, window, &attributes);
    // Coordinates are relative to the root. The size stays 0x0 if the attributes cannot be read.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, x, y, &child);
    *width = attributes.width;
    *height = attributes.height;
}

void SendDeleteWindow(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // Built as a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW, sent straight to the
    // window with no event mask.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

bool Xdotool(const std::string& args, const std::string& displayName)
{
    // An empty displayName leaves the inherited DISPLAY in place.
    std::string display = displayName.empty() ? "" : "DISPLAY=" + displayName + " ";
    return std::system((display + "xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}
