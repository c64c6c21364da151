// Process entry, standing in for WinMain: the command line is the arguments
// joined by single spaces, as a Windows host passes it after the program name.
#include "platform/win32/loaded_libraries.h"
#include "platform/win32/windows.h"
#include "render/saver_app.h"
#include "resources/program_resources.h"
#include "scene/scene_messages.h"
#include "shell/command_line.h"
#include "shell/startup.h"

#include <malloc.h>

#include <string>

namespace {

void ShowSceneMessageBox(const char* text, const char* caption)
{
    MessageBoxA(nullptr, text, caption, MB_OK);
}

}  // namespace

int main(int argc, char** argv)
{
    // Mesa's software rasteriser frees and allocates frame-sized buffers every
    // frame. With glibc's defaults they come from fresh mappings, or the heap
    // is trimmed after them, and every frame faults all their pages in again
    // (a third of the window thread's time); kept in the heap they are reused.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);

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
