#include "shell/startup.h"

#include "shell/command_line.h"
#include "shell/configure_message.h"
#include "shell/display_check.h"
#include "shell/preview_window.h"

#include "platform/win32/window_class_claim.h"

HRESULT Startup(AppShell& app, HINSTANCE instance)
{
    // Only a top-level window counts: the preview is a child and blocks nothing.
    if (FindWindowA(windowClassName, nullptr) != nullptr)
        return -1;
    if (!ParseCommandLine(commandLine.c_str()))
        return -1;

    switch (currentMode) {
    case SaverMode::Preview:
        if (!XDisplayOpens())
            return startupNoXDisplay;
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
        if (!XDisplayOpens())
            return startupNoXDisplay;
        // Savers started together all pass the search above; only one may
        // create the window.
        if (!ClaimWindowClass(windowClassName))
            return -1;
        return app.StartRunMode(instance);
    default:
        return -1;
    }
}
