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

// The part of a source path below its last `src` folder, either separator accepted. __FILE__ is
// whatever path the build gave the compiler, usually absolute; the diagnostic should read the
// same on every machine and not show where the package happened to be built.
consteval const char* path_below_src(const char* path) {
    const char* below = path;
    for (const char* p = path; *p != '\0'; ++p) {
        const bool at_folder_start = p == path || p[-1] == '/' || p[-1] == '\\';
        if (at_folder_start && p[0] == 's' && p[1] == 'r' && p[2] == 'c' && (p[3] == '/' || p[3] == '\\')) {
            below = p + 4;
        }
    }
    return below;
}

}  // namespace corvalith

// Throws an InternalFault that remembers where it was raised, for the diagnostic on stderr.
#define CORVALITH_FAULT(message) \
    throw ::corvalith::InternalFault((message), ::corvalith::path_below_src(__FILE__), __LINE__)
