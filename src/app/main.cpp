// Process entry, standing in for WinMain: the command line is the arguments
// joined by single spaces, as a Windows host passes it after the program name.
#include "platform/win32/windows.h"
#include "render/saver_app.h"
#include "resources/program_resources.h"
#include "scene/scene_messages.h"
#include "shell/command_line.h"
#include "shell/startup.h"

#include <dlfcn.h>
#include <link.h>

#include <string>

namespace {

void ShowSceneMessageBox(const char* text, const char* caption) { MessageBoxA(nullptr, text, caption, MB_OK); }

// SDL closes the display at exit, and the OpenGL driver is unloaded with it;
// whatever the driver still held would then look leaked to a leak checker.
// Keeping every loaded library mapped until the process is gone avoids that.
void KeepLoadedLibrariesToTheEnd()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    commandLine = line;
    showCommand = SW_SHOWNORMAL;

    RegisterBuiltInResources();
    SetSceneMessageHandler(ShowSceneMessageBox);
    {
        SaverApp app;
        HINSTANCE instance = GetModuleHandleA(nullptr);
        InitCommonControls();
        if (SUCCEEDED(Startup(app, instance)))
            app.RunLoop();
    }
    SetSceneMessageHandler(nullptr);
    KeepLoadedLibrariesToTheEnd();
    // The exit code is 0 whatever happened.
    return 0;
}
