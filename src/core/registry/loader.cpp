// Loading a datasheet directory. The files of all tiers are listed first and then parsed
// file by file on the worker pool, so one large tier does not leave the other workers idle.
// Each tier's entries are then inserted by a single worker.
#include "core/registry/loader.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "core/common/platform.hpp"
#include "core/json/reader.hpp"
#include "core/registry/registry.hpp"
#include "core/registry/worker_pool.hpp"
#include "core/text/unicode.hpp"

namespace corvalith {

namespace fs = std::filesystem;

namespace {

struct DatasheetFile {
    fs::path path;
    std::string name;
};

struct Listing {
    std::vector<DatasheetFile> files;                   // grouped by tier, in tier order
    std::array<std::size_t, TIER_COUNT + 1> tier_start{};  // files of tier t: [tier_start[t], tier_start[t + 1])
    std::vector<SkippedFile> skipped;                   // files refused by their name alone
};

// A datasheet read and parsed, or the reason it was not.
struct ReadOutcome {
    std::optional<json::Value> document;
    std::string reason;
};

bool is_json_in_other_case(std::string_view extension) {
    constexpr std::string_view JSON = "json";
    return extension.size() == JSON.size() &&
           std::equal(extension.begin(), extension.end(), JSON.begin(),
                      [](char c, char lower) { return (c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c) == lower; });
}

// The entry name of a listing entry: the stem of "<stem>.json" (the extension compared exactly,
// a leading dot not counting as one), when that stem is valid UTF-8. Otherwise nothing, with a
// reason when the file looks meant as a datasheet and an empty one when it is simply not one.
std::optional<std::string> entry_name(const std::string& file_name, std::string& reason) {
    const auto dot = file_name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    const std::string_view extension = std::string_view(file_name).substr(dot + 1);
    if (extension != "json") {
        if (is_json_in_other_case(extension)) reason = "extension must be '.json' in lower case";
        return std::nullopt;
    }
    std::string stem = file_name.substr(0, dot);
    if (!text::is_valid_utf8(stem)) {
        reason = "file name is not valid UTF-8";
        return std::nullopt;
    }
    return stem;
}

void list_tier(const fs::path& root, Tier tier, Listing& listing) {
    const fs::path directory = root / tier_name(tier);
    std::error_code error;
    if (!fs::is_directory(directory, error)) return;
    fs::directory_iterator it(directory, error);
    if (error) return;
    // A failed read of the listing ends it; the files listed so far are still loaded.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::string reason;
        if (auto name = entry_name(platform::path_to_utf8(it->path().filename()), reason)) {
            listing.files.push_back({it->path(), std::move(*name)});
        } else if (!reason.empty()) {
            listing.skipped.push_back({platform::path_to_utf8(it->path()), std::move(reason)});
        }
    }
}

Listing list_tiers(const fs::path& root) {
    Listing listing;
    for (std::size_t t = 0; t < TIER_COUNT; ++t) {
        listing.tier_start[t] = listing.files.size();
        list_tier(root, static_cast<Tier>(t), listing);
    }
    listing.tier_start[TIER_COUNT] = listing.files.size();
    return listing;
}

// Folders of the root that name a tier only leniently ("Alloys", "atoms"): their files would be
// ignored without a word.
void report_misnamed_tier_folders(const fs::path& root, std::vector<SkippedFile>& skipped) {
    std::error_code error;
    fs::directory_iterator it(root, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = platform::path_to_utf8(it->path().filename());
        if (!text::is_valid_utf8(name)) continue;
        const std::optional<Tier> tier = parse_tier(name);
        std::error_code kind_error;
        if (!tier || name == tier_name(*tier) || !it->is_directory(kind_error)) continue;
        skipped.push_back({platform::path_to_utf8(it->path()), "folder name must be exactly '" + std::string(tier_name(*tier)) + "'"});
    }
}

std::string system_reason(int error) { return std::error_code(error, std::generic_category()).message(); }

// The whole file, or false with the operating system's reason. A directory named "x.json" opens
// but cannot be read.
bool read_file(const fs::path& path, std::string& content, std::string& reason) {
    #if defined(_WIN32)
    std::FILE* file = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
    if (file == nullptr) {
        reason = "cannot be read: " + system_reason(errno);
        return false;
    }
    std::error_code size_error;
    const std::uintmax_t size = fs::file_size(path, size_error);
    // One byte more than the size, so that a file read whole ends with a short read; files that
    // grew since they were sized are read on in doubling steps.
    std::size_t step = size_error ? 4096 : static_cast<std::size_t>(size) + 1;
    for (;;) {
        const std::size_t filled = content.size();
        content.resize(filled + step);
        const std::size_t got = std::fread(content.data() + filled, 1, step, file);
        content.resize(filled + got);
        if (got < step) break;
        step = content.size();
    }
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed) reason = "cannot be read: " + system_reason(error);
    return !failed;
}

ReadOutcome read_datasheet(const fs::path& path) {
    try {
        std::string content, reason;
        if (!read_file(path, content, reason)) return {std::nullopt, std::move(reason)};
        if (!text::is_valid_utf8(content)) return {std::nullopt, "not UTF-8 text"};
        json::ParseResult parsed = json::parse(content);
        if (!parsed.ok) return {std::nullopt, "not valid JSON: " + parsed.error.message()};
        return {std::move(parsed.value), {}};
    } catch (const std::exception&) {
        return {std::nullopt, "out of memory"};  // skipped like any file that cannot be loaded
    }
}

// Reads and parses every listed file in parallel, then inserts each tier's documents from one
// worker, so that workers never queue on the lock of a large tier. Outcomes are per file: a
// reason for each file not loaded, and whether a loaded one replaced an entry.
void load_listing(Listing& listing, std::vector<ReadOutcome>& outcomes, std::vector<char>& replaced) {
    outcomes.resize(listing.files.size());
    replaced.assign(listing.files.size(), 0);
    parallel_for(listing.files.size(), [&](std::size_t i) { outcomes[i] = read_datasheet(listing.files[i].path); });
    parallel_for(TIER_COUNT, [&](std::size_t t) {
        for (std::size_t i = listing.tier_start[t]; i < listing.tier_start[t + 1]; ++i) {
            ReadOutcome& outcome = outcomes[i];
            if (!outcome.document) continue;
            try {
                auto displaced = DATA().insert_entry(TIER_NAMES[t], listing.files[i].name, std::move(*outcome.document));
                replaced[i] = displaced.ok() && displaced->has_value();
            } catch (const std::exception&) {
                outcome.reason = "out of memory";  // while indexing: skipped like a file that cannot be loaded
            }
            outcome.document.reset();
        }
    });
}

// The two root checks, worded for the operation `origin`.
std::optional<Failure> check_root(const fs::path& root, const std::string& root_text, const std::string& origin,
                                  bool missing_is_not_found) {
    std::error_code error;
    const fs::file_status status = fs::status(root, error);
    if (error || !fs::exists(status)) {
        std::string message = origin + ": root does not exist: " + root_text;
        return missing_is_not_found ? not_found(std::move(message)) : operating_failure(std::move(message));
    }
    if (!fs::is_directory(status)) {
        std::string message = origin + ": root is not a directory: " + root_text;
        return missing_is_not_found ? invalid_input(std::move(message)) : operating_failure(std::move(message));
    }
    return std::nullopt;
}

}  // namespace

Status load_all_tiers(const std::string& root_text) {
    const fs::path root = platform::path_from_utf8(root_text);
    if (auto failure = check_root(root, root_text, "data_loader::load_all_tiers", false)) return std::move(*failure);
    DATA().set_data_root(root_text);
    Listing listing = list_tiers(root);
    std::vector<ReadOutcome> outcomes;
    std::vector<char> replaced;
    load_listing(listing, outcomes, replaced);
    return Done{};
}

Result<LoadReport> load_directory(const std::string& root_text) {
    const fs::path root = platform::path_from_utf8(root_text);
    if (auto failure = check_root(root, root_text, "data_loader::load_directory", true)) return std::move(*failure);
    Listing listing = list_tiers(root);
    std::vector<ReadOutcome> outcomes;
    std::vector<char> replaced;
    load_listing(listing, outcomes, replaced);

    LoadReport report;
    report.skipped = std::move(listing.skipped);
    report_misnamed_tier_folders(root, report.skipped);
    for (std::size_t t = 0; t < TIER_COUNT; ++t) {
        const std::size_t first_of_tier = report.loaded.size();
        for (std::size_t i = listing.tier_start[t]; i < listing.tier_start[t + 1]; ++i) {
            if (outcomes[i].reason.empty()) {
                report.loaded.push_back({static_cast<Tier>(t), std::move(listing.files[i].name), replaced[i] != 0});
            } else {
                report.skipped.push_back({platform::path_to_utf8(listing.files[i].path), std::move(outcomes[i].reason)});
            }
        }
        std::sort(report.loaded.begin() + static_cast<std::ptrdiff_t>(first_of_tier), report.loaded.end(),
                  [](const LoadedEntry& a, const LoadedEntry& b) { return a.name < b.name; });
    }
    std::sort(report.skipped.begin(), report.skipped.end(),
              [](const SkippedFile& a, const SkippedFile& b) { return a.path < b.path; });
    return report;
}

}  // namespace corvalith
