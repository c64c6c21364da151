// Sets (or, with nullptr, removes) an environment variable for one test and
// restores what it was when the test ends.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

class ScopedVariable {
public:
    ScopedVariable(const char* variable, const char* value) : name(variable)
    {
        if (const char* previous = std::getenv(variable))
            old = previous;
        value ? setenv(variable, value, 1) : unsetenv(variable);
    }
    ~ScopedVariable() { old ? setenv(name, old->c_str(), 1) : unsetenv(name); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name;
    std::optional<std::string> old;
};
