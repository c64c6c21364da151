// The monitor calls and the screen size, from the monitors we draw on.

#include "platform/win32/monitors.h"
#include "platform/win32/sdl_video.h"
#include "platform/win32/win_window.h"

int GetSystemMetrics(int index)
{
    if (index != SM_CXSCREEN && index != SM_CYSCREEN)
        return 0;
    // The primary monitor, as on a system with several.
    Monitor primary;
    if (!ScreenMonitor(0, &primary))
        return 0;
    return index == SM_CXSCREEN ? primary.area.w : primary.area.h;
}

namespace {

HMONITOR MonitorOf(int index)
{
    return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(index + 1));
}

}  // namespace

BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC proc, LPARAM data)
{
    if (dc != nullptr || clip != nullptr || proc == nullptr || !EnsureSdlVideo())
        return FALSE;
    std::vector<Monitor> monitors = ScreenMonitors();
    for (int index = 0; index < static_cast<int>(monitors.size()); ++index) {
        const SDL_Rect& bounds = monitors[index].area;
        RECT area{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
        if (!proc(MonitorOf(index), nullptr, &area, data))
            break;
    }
    return TRUE;
}

BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info)
{
    int index = static_cast<int>(reinterpret_cast<uintptr_t>(monitor)) - 1;
    Monitor found;
    if (info == nullptr || info->cbSize < sizeof(MONITORINFO) || !ScreenMonitor(index, &found))
        return FALSE;
    const SDL_Rect& bounds = found.area;
    info->rcMonitor = {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    info->rcWork = info->rcMonitor;
    // The primary monitor comes first, and the device's adapter 0 is that monitor.
    info->dwFlags = index == 0 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}
