// The data loader: every <root>/<tier>/<name>.json file into DATA, files parsed in parallel.
// The start-up load is silent about the files it skips; a user folder loaded later reports them.
#pragma once

#include <string>
#include <vector>

#include "core/common/result.hpp"
#include "core/registry/tier.hpp"

namespace corvalith {

// Fails only when the root is missing or not a directory; a missing tier directory or an
// unreadable, non-UTF-8 or malformed file is skipped without a word.
Status load_all_tiers(const std::string& root);

struct LoadedEntry {
    Tier tier;
    std::string name;
    bool replaced;  // the tier already held an entry of that name
};

struct SkippedFile {
    std::string path;    // as platform::path_to_utf8 gives it: on POSIX the name's own bytes, UTF-8 or not
    std::string reason;  // e.g. "not valid JSON: expected value at line 1 column 1"
};

struct LoadReport {
    std::vector<LoadedEntry> loaded;   // in tier order, then byte-wise by name
    std::vector<SkippedFile> skipped;  // byte-wise by path
};

// Loads a folder laid out like the bundled data by the same rules, after start-up, replacing
// entries of the same name in the same tier. Besides the files the start-up load skips, it
// reports tier folders spelled otherwise than the tier ("Alloys" for "alloy") and ".json" files
// whose extension differs in case, since both are easy mistakes in a folder written by hand.
// Fails (not found) with "data_loader::load_directory: root does not exist: " + root, or
// (invalid input) with "data_loader::load_directory: root is not a directory: " + root.
Result<LoadReport> load_directory(const std::string& root);

}  // namespace corvalith
