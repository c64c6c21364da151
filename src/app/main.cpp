// Process entry, standing in for WinMain: the command line is the arguments
// joined by single spaces, as a Windows host passes it after the program name.
// --help and --version are answered first, and a screensaver host's switches
// start host mode; every other command line reaches the saver's own dispatch.
#include "framework/error_messages.h"
#include "platform/win32/loaded_libraries.h"
#include "platform/win32/windows.h"
#include "render/saver_app.h"
#include "resources/program_resources.h"
#include "scene/scene_messages.h"
#include "shell/command_line.h"
#include "shell/display_check.h"
#include "shell/host_mode.h"
#include "shell/information_switches.h"
#include "shell/layer_shell_mode.h"
#include "shell/monitor_blanks.h"
#include "shell/startup.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

void ShowSceneMessageBox(const char* text, const char* caption)
{
    MessageBoxA(nullptr, text, caption, MB_OK);
}

// The saver's own modes. Their exit code is 0 whatever happened, once a
// display could show it.
int RunSaverModes(HINSTANCE instance)
{
    SaverApp app;
    InitCommonControls();
    HRESULT hr = Startup(app, instance);
    if (SUCCEEDED(hr)) {
        MonitorBlanks blanks(app.window, instance);
        app.RunLoop();
    }
    return hr == startupNoXDisplay ? noXDisplayStatus : 0;
}

// An allocation that failed where nothing could answer it (the graphics
// driver's shader compiler throws through our calls): the out-of-memory
// message, and the status of the mode, rather than an abort.
int EndOutOfMemory(bool hosted)
{
    std::fputs("quib: out of memory: an allocation failed in the graphics driver or the program\n", stderr);
    if (!fatalShown) {
        fatalShown = true;
        char text[errorTextSize];
        ComposeErrorText(E_OUTOFMEMORY, ErrorKind::Fatal, text);
        // In host mode the box's text goes to stderr.
        MessageBoxA(nullptr, text, "Quib", MB_ICONERROR | MB_OK);
    }
    return hosted ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (std::optional<int> answered = AnswerInformationSwitch(args, stdout, stderr))
        return *answered;
    const HostRequest host = ReadHostRequest(args, std::getenv("XSCREENSAVER_WINDOW"));
    if (std::optional<int> refused = CheckArguments(args, host.hosted || host.layerShell, stderr))
        return *refused;
    // Mesa's software rasteriser frees and allocates frame-sized buffers every
    // frame. With glibc's defaults they come from fresh mappings, or the heap
    // is trimmed after them, and every frame faults all their pages in again
    // (a third of the window thread's time); kept in the heap they are reused.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);

    std::string line;
    for (size_t i = 0; i < args.size(); ++i)
        line += (i > 0 ? " " : "") + args[i];
    commandLine = line;
    showCommand = SW_SHOWNORMAL;

    RegisterBuiltInResources();
    SetSceneMessageHandler(ShowSceneMessageBox);
    HINSTANCE instance = GetModuleHandleA(nullptr);
    int exitCode = 0;
    try {
        exitCode = host.layerShell ? RunLayerShellMode(host, instance)
                   : host.hosted   ? RunHostMode(host, instance)
                                   : RunSaverModes(instance);
    } catch (const std::bad_alloc&) {
        // Nothing of the scene is used again: the process ends here.
        std::_Exit(EndOutOfMemory(host.hosted || host.layerShell));
    }
    SetSceneMessageHandler(nullptr);
    KeepLoadedLibrariesMapped();
    return exitCode;
}
