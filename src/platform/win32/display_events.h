// Reads what the display reports (SDL events for top-level windows, X events of
// this layer's own connection for child windows) and turns it into messages.
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <chrono>

#include "platform/win32/windows.h"

void PumpDisplayEvents();
// Sleeps until the display has something to say or the deadline passes.
void WaitForDisplayEvents(std::chrono::steady_clock::time_point deadline);
// A key pressed or released in one of our windows, queued as a key message.
void QueueKeyMessage(HWND window, const SDL_Keysym& key, bool down, bool repeat);
