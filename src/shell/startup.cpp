#include "shell/startup.h"

#include "shell/command_line.h"
#include "shell/configure_message.h"
#include "shell/preview_window.h"

HRESULT Startup(AppShell& app, HINSTANCE instance)
{
    // Only a top-level window counts: the preview is a child and blocks nothing.
    if (FindWindowA(windowClassName, nullptr) != nullptr)
        return -1;
    if (!ParseCommandLine(commandLine.c_str()))
        return -1;

    switch (currentMode) {
    case SaverMode::Preview:
        if (OpenPreviewWindow(instance, showCommand)) {
            MSG msg;
            while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        return -1;
    case SaverMode::Configure:
        ShowConfigureMessage();
        return -1;
    case SaverMode::Run:
        return app.StartRunMode(instance);
    default:
        return -1;
    }
}
