// Data-parallel work for the loader: each call starts up to one thread per logical processor
// for its own work and joins them before returning; no threads outlive a call.
#pragma once

#include <cstddef>
#include <functional>

namespace corvalith {

// Calls body(i) for every i in [0, count) on the worker threads and waits for all of them.
// The body must not throw; items are handed out one at a time, so uneven items balance out.
// When threads cannot be started, the calling thread does the work.
void parallel_for(std::size_t count, const std::function<void(std::size_t)>& body);

}  // namespace corvalith
