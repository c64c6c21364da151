// Reads what the display reports (SDL events for top-level windows, X events of
// this layer's own connection for child windows) and turns it into messages.
#pragma once

#include <chrono>

void PumpDisplayEvents();
// Sleeps until the display has something to say or the deadline passes.
void WaitForDisplayEvents(std::chrono::steady_clock::time_point deadline);
