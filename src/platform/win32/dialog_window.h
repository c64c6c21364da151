// SDL labels its dialog's WM_NAME with the locale's encoding name ("UTF-8"),
// which X clients such as xdotool cannot decode, so the box could not be found
// by its title. While a box is open, a watcher relabels the title as
// UTF8_STRING, gives the window a WM_CLASS, and gives it the keyboard focus:
// without a window manager nothing else would, and Return would not reach it.
// SDL shows the box from a forked child; the watcher is never in the middle of
// its work (which allocates) when a fork comes, so that the child finds no
// lock held by a thread it does not have.
#pragma once

#include <atomic>
#include <semaphore>
#include <string>

#include <pthread.h>

#include <X11/Xlib.h>

class DialogWindowFixer {
public:
    // Watches for a new top-level dialog titled `title` (UTF-8).
    explicit DialogWindowFixer(std::string title);
    ~DialogWindowFixer();
    DialogWindowFixer(const DialogWindowFixer&) = delete;
    DialogWindowFixer& operator=(const DialogWindowFixer&) = delete;

private:
    static void* Watch(void* fixer);
    // Takes what the display reported; true once the dialog is adopted.
    bool AdoptMappedDialog();

    std::string caption;
    Display* display = nullptr;
    std::atomic<bool> stop{false};
    std::binary_semaphore started{0};
    pthread_t watcher{};
    int (*previousHandler)(Display*, XErrorEvent*) = nullptr;
};
