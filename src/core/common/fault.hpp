// Internal faults: broken engine invariants and the checks the API documents as internal.
// They are thrown, never returned, and only the Python facade's entry points catch them.
#pragma once

#include <stdexcept>
#include <string>

namespace corvalith {

class InternalFault : public std::runtime_error {
public:
    InternalFault(const std::string& message, const char* file, int line)
        : std::runtime_error(message), file_(file), line_(line) {}

    const char* file() const noexcept { return file_; }
    int line() const noexcept { return line_; }

private:
    const char* file_;
    int line_;
};

}  // namespace corvalith

// Throws an InternalFault that remembers where it was raised, for the diagnostic on stderr.
#define CORVALITH_FAULT(message) throw ::corvalith::InternalFault((message), __FILE__, __LINE__)
