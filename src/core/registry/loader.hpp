// The data loader: every <root>/<tier>/<name>.json file into DATA, files parsed in parallel.
#pragma once

#include <string>

#include "core/common/result.hpp"

namespace corvalith {

// Fails only when the root is missing or not a directory; a missing tier directory or an
// unreadable, non-UTF-8 or malformed file is skipped without a word.
Status load_all_tiers(const std::string& root);

}  // namespace corvalith
