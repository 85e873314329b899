// The Python function long engine loops report their progress to, when the call under way on
// this thread was given one. One slot per thread, so a call on one thread never reports into the
// callback of a call on another; only used with the interpreter lock held.
#pragma once

#include <cstdint>

#include "pyfacade/python.hpp"

namespace corvalith::facade {

// Makes `callback` the calling thread's (nullptr or None clears it) and returns the one it
// replaces as a new reference, or nullptr when there was none, so that the caller can put it back.
PyObject* exchange_progress_callback(PyObject* callback);

// Calls the calling thread's callback, when one is set, with (done, total); false when it raised,
// with its exception left set. A report of no work at all (a bare signal check) is not passed on.
bool report_progress(std::uint64_t done, std::uint64_t total);

}  // namespace corvalith::facade
