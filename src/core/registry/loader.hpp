// The data loader: every <root>/<tier>/<name>.json file into DATA, files parsed in parallel.
#pragma once

#include <functional>
#include <string>

#include "core/common/result.hpp"

namespace corvalith {

// Receives one line per listed file that is not a regular file (a FIFO, a socket, a device),
// which is skipped without being opened for more than a look; called on the calling thread.
using Warn = std::function<void(const std::string&)>;

// Fails only when the root is missing or not a directory; a missing tier directory or an
// unreadable, non-UTF-8 or malformed file (a directory named "x.json" included) is skipped
// without a word.
Status load_all_tiers(const std::string& root, const Warn& warn);

}  // namespace corvalith
