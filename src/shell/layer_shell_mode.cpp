#include "shell/layer_shell_mode.h"

#include "platform/win32/layer_window.h"
#include "platform/win32/wayland_display.h"
#include "shell/black_window_class.h"
#include "shell/hosted_saver_app.h"
#include "shell/pid_file.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

constexpr char layerWindowClassName[] = "Quib LayerWindowClass";

bool HasOutput(uint32_t name)
{
    std::vector<uint32_t> outputs = WaylandOutputs();
    return std::find(outputs.begin(), outputs.end(), name) != outputs.end();
}

// One output's copy, in the forked process: its own connection, its own scene.
int RunCopy(const HostRequest& request, HINSTANCE instance, uint32_t output)
{
    std::string why;
    if (!OpenWaylandDisplay(&why)) {
        ComplainOnStderr(why);
        return 1;
    }
    CoverWaylandOutput(output);
    HostedSaverApp app(request.showFps, HostedSaverApp::Input::Own);
    RegisterBlackWindowClass(layerWindowClassName, MainWindowProc, instance, CS_OWNDC);
    app.window = CreateWindowExA(0, layerWindowClassName, "Quib", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, nullptr, nullptr,
                                 instance, nullptr);
    if (app.window == nullptr) {
        // The output went away while the copy started: nothing to cover.
        return HasOutput(output) ? 1 : 0;
    }
    HRESULT hr = app.StartRunMode(instance);
    if (SUCCEEDED(hr))
        app.RunLoop();
    return FAILED(hr) || fatalShown ? 1 : 0;
}

class Supervisor {
public:
    Supervisor(const HostRequest& saverRequest, HINSTANCE saverInstance)
        : request(saverRequest), instance(saverInstance)
    {
        sigemptyset(&watched);
        for (int number : {SIGTERM, SIGINT, SIGHUP, SIGCHLD})
            sigaddset(&watched, number);
        sigprocmask(SIG_BLOCK, &watched, &maskBefore);
        signals = signalfd(-1, &watched, SFD_CLOEXEC | SFD_NONBLOCK);
    }

    ~Supervisor()
    {
        for (const auto& [pid, output] : copies)
            kill(pid, SIGTERM);
        for (const auto& [pid, output] : copies)
            waitpid(pid, nullptr, 0);
        close(signals);
        sigprocmask(SIG_SETMASK, &maskBefore, nullptr);
    }

    // Runs until a copy ends the saver, a close signal arrives or the
    // compositor goes; the exit code. In a forked copy, that copy's.
    int Run()
    {
        for (;;) {
            if (std::optional<int> copyExit = StartMissingCopies())
                return *copyExit;
            pollfd sources[] = {{WaylandDescriptor(), POLLIN, 0}, {signals, POLLIN, 0}};
            poll(sources, 2, -1);
            if (!DispatchWaylandEvents())
                return 0;  // the session is over
            for (const auto& [pid, output] : copies)
                if (!HasOutput(output))
                    kill(pid, SIGTERM);
            signalfd_siginfo info{};
            bool closeRequested = false;
            while (read(signals, &info, sizeof info) == sizeof info)
                closeRequested |= info.ssi_signo != SIGCHLD;
            if (closeRequested)
                return 0;
            if (std::optional<int> ended = ReapCopies())
                return *ended;
        }
    }

private:
    std::optional<int> StartMissingCopies()
    {
        for (uint32_t output : WaylandOutputs()) {
            if (std::any_of(copies.begin(), copies.end(), [&](const auto& copy) { return copy.second == output; }))
                continue;
            pid_t pid = fork();
            if (pid == 0) {
                close(signals);
                sigprocmask(SIG_SETMASK, &maskBefore, nullptr);
                AbandonWaylandDisplay();
                copies.clear();
                return RunCopy(request, instance, output);
            }
            if (pid > 0)
                copies[pid] = output;
        }
        return std::nullopt;
    }

    // A copy that ended while its output is still there ends the saver, with
    // its status; one whose output went away is simply gone.
    std::optional<int> ReapCopies()
    {
        int status = 0;
        pid_t pid = 0;
        std::optional<int> ended;
        while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
            auto copy = copies.find(pid);
            if (copy == copies.end())
                continue;
            uint32_t output = copy->second;
            copies.erase(copy);
            // The compositor may have told the copy before telling us.
            SyncWaylandDisplay();
            if (HasOutput(output) && !ended)
                ended = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
        }
        return ended;
    }

    const HostRequest& request;
    HINSTANCE instance;
    sigset_t watched{};
    sigset_t maskBefore{};
    int signals = -1;
    std::map<pid_t, uint32_t> copies;
};

}  // namespace

int RunLayerShellMode(const HostRequest& request, HINSTANCE instance)
{
    if (!StartHostedMode(request))
        return 1;
    std::string why;
    if (!OpenWaylandDisplay(&why)) {
        ComplainOnStderr(why);
        return 1;
    }
    PidFile pidFile(request.pidFile);
    if (!pidFile.Written(&why)) {
        ComplainOnStderr(why);
        return 1;
    }
    const pid_t supervisor = getpid();
    int exitCode = 0;
    {
        Supervisor outputs(request, instance);
        exitCode = outputs.Run();
        if (getpid() != supervisor) {
            // A copy: its supervisor's pid file and children are not its own.
            std::fflush(nullptr);
            _exit(exitCode);
        }
    }
    return exitCode;
}
