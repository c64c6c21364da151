/*
 * Keeps this process's window records in one map keyed by handle, and the map owns them through
 * unique_ptr. Lookup, add, remove and procedure calls all go through this map. Removing a handle
 * destroys its record. The last error code is kept per thread.
 */
#include "platform/win32/window_registry.h"

#include <SDL2/SDL.h>

#include <map>
#include <memory>

namespace {

std::map<HWND, std::unique_ptr<WindowRecord>>& Windows()
{
    static std::map<HWND, std::unique_ptr<WindowRecord>> windows;
    return windows;
}

thread_local DWORD lastError = ERROR_SUCCESS;

}  // namespace

WindowRecord* FindWindowRecord(HWND window)
{
    auto found = Windows().find(window);
    return found == Windows().end() ? nullptr : found->second.get();
}

WindowRecord* FindWindowRecordBySdlId(unsigned int sdlWindowId)
{
    SDL_Window* sdlWindow = SDL_GetWindowFromID(sdlWindowId);
    if (sdlWindow == nullptr)
        return nullptr;
    // A linear scan over all records. An id that SDL no longer knows returns null before the scan
    // starts.
    for (auto& [handle, record] : Windows())
        if (record->sdlWindow == sdlWindow)
            return record.get();
    return nullptr;
}

WindowRecord& AddWindowRecord(HWND window)
{
    // Adding a handle that already has a record replaces it with a fresh default record; the old
    // one is destroyed.
    auto& record = Windows()[window];
    record = std::make_unique<WindowRecord>();
    record->handle = window;
    return *record;
}

void RemoveWindowRecord(HWND window)
{
    Windows().erase(window);
}

std::vector<HWND> AllWindowHandles()
{
    std::vector<HWND> handles;
    for (auto& [handle, record] : Windows())
        handles.push_back(handle);
    return handles;
}

LRESULT CallWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* record = FindWindowRecord(window);
    // A window with no record or no procedure gets 0, and nothing is called.
    if (record == nullptr || record->windowClass.procedure == nullptr)
        return 0;
    WNDPROC procedure = record->windowClass.procedure;
    return procedure(window, message, wParam, lParam);
}

void SetLastErrorCode(DWORD code)
{
    lastError = code;
}

DWORD GetLastError()
{
    return lastError;
}
