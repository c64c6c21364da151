// The tests' side of quib-virtual-input: a keyboard and a pointer on the
// headless sway, used as a person would.
#pragma once

#include <string>
#include <vector>

class VirtualInput {
public:
    // Starts quib-virtual-input with this environment and waits until its devices exist.
    explicit VirtualInput(const std::vector<std::string>& environment);
    ~VirtualInput();
    VirtualInput(const VirtualInput&) = delete;
    VirtualInput& operator=(const VirtualInput&) = delete;

    bool Ready() const { return ready; }
    // One command (see virtual_input.cpp); true once the compositor has it.
    bool Send(const std::string& command);

private:
    bool ReadLine(std::string* line);

    int pid = -1;
    int toChild = -1;
    int fromChild = -1;
    bool ready = false;
};
