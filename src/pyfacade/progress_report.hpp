// The Python function that long engine loops report their progress to, when a caller has set one.
// Process-wide, and only used with the interpreter lock held, like every other Python object here.
#pragma once

#include <cstdint>

#include "pyfacade/python.hpp"

namespace corvalith::facade {

// Keeps a reference to `callback`; nullptr or None clears it.
void set_progress_callback(PyObject* callback);

// Calls the callback, when one is set, with (done, total); false when it raised, with its
// exception left set. A report of no work at all (a bare signal check) is not passed on.
bool report_progress(std::uint64_t done, std::uint64_t total);

}  // namespace corvalith::facade
