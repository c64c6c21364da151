// Process entry, standing in for WinMain: the command line is the arguments
// joined by single spaces, as a Windows host passes it after the program name.
#include "platform/win32/loaded_libraries.h"
#include "platform/win32/windows.h"
#include "render/saver_app.h"
#include "resources/program_resources.h"
#include "scene/scene_messages.h"
#include "shell/command_line.h"
#include "shell/startup.h"

#include <string>

namespace {

void ShowSceneMessageBox(const char* text, const char* caption)
{
    MessageBoxA(nullptr, text, caption, MB_OK);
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
    KeepLoadedLibrariesMapped();
    // The exit code is 0 whatever happened.
    return 0;
}
