// A display of the test's own (Xvfb), for faults that change or kill the X
// server: started on a free display number, killed at the end.
#pragma once

#include <string>
#include <vector>

class PrivateXServer {
public:
    // screen: width x height x depth, as Xvfb takes it; options: more of Xvfb's.
    explicit PrivateXServer(const std::string& screen = "1280x1024x24", const std::vector<std::string>& options = {});
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // ":N", empty when the server did not start.
    const std::string& Name() const { return name; }
    // "DISPLAY=:N", for a program's environment.
    std::string DisplayVariable() const { return "DISPLAY=" + name; }
    // Ends the server at once, as a crash would.
    void Kill();

private:
    int pid = -1;
    std::string name;
};
