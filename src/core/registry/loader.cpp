// Loading a datasheet directory. The files of all tiers are listed first and then parsed
// file by file on threads started for the load (parallel_for), so one large tier does not leave
// the other threads idle. Each tier's entries are then inserted by a single thread.
#include "core/registry/loader.hpp"

#if defined(_WIN32)
#include <cstdio>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "core/common/platform.hpp"
#include "core/json/reader.hpp"
#include "core/registry/parallel_for.hpp"
#include "core/registry/registry.hpp"
#include "core/text/unicode.hpp"

namespace corvalith {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view NOT_A_FILE = "not a regular file";
constexpr std::string_view IS_A_DIRECTORY = "is a directory";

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

#if defined(_WIN32)
// The whole file, or false with the reason it cannot be read.
bool read_file(const fs::path& path, std::string& content, std::string& reason) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!fs::is_regular_file(status)) {
        reason = fs::is_directory(status) ? IS_A_DIRECTORY : NOT_A_FILE;
        return false;
    }
    std::FILE* file = _wfopen(path.c_str(), L"rb");
    if (file == nullptr) {
        reason = "cannot be read: " + system_reason(errno);
        return false;
    }
    char chunk[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) content.append(chunk, got);
    const bool failed = std::ferror(file) != 0;
    const int read_error = errno;
    std::fclose(file);
    if (failed) reason = "cannot be read: " + system_reason(read_error);
    return !failed;
}
#else
// Closes a descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// The whole file, or false with the reason it cannot be read. Only regular files are read, and
// opening does not block: a FIFO named "x.json" would otherwise wait for a writer forever.
bool read_file(const fs::path& path, std::string& content, std::string& reason) {
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    struct stat status {};
    if (file.fd < 0 || ::fstat(file.fd, &status) != 0) {
        // A socket cannot be opened at all: the system says there is no such device.
        reason = errno == ENXIO ? std::string(NOT_A_FILE) : "cannot be read: " + system_reason(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        reason = S_ISDIR(status.st_mode) ? IS_A_DIRECTORY : NOT_A_FILE;
        return false;
    }
    // The buffer is sized from fstat. Once it is full, the end of the file is confirmed by a read
    // into a small probe on the stack, so a file of the size fstat gave is read into its buffer
    // once, with no growth and no copy; a file that grew since then has its tail appended.
    content.resize(static_cast<std::size_t>(status.st_size));
    std::size_t filled = 0;
    std::array<char, 4096> probe;
    for (;;) {
        const bool full = filled == content.size();
        const ssize_t got = full ? ::read(file.fd, probe.data(), probe.size())
                                 : ::read(file.fd, content.data() + filled, content.size() - filled);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            reason = "cannot be read: " + system_reason(errno);
            return false;
        }
        if (full) content.append(probe.data(), static_cast<std::size_t>(got));
        filled += static_cast<std::size_t>(got);
    }
    content.resize(filled);
    return true;
}
#endif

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
        try {
            DATA().reserve_entries(static_cast<Tier>(t), listing.tier_start[t + 1] - listing.tier_start[t]);
        } catch (const std::exception&) {
            // Without the room the inserts grow the tier as they go, and may fail one by one below.
        }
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

Status load_all_tiers(const std::string& root_text, const Warn& warn) {
    const fs::path root = platform::path_from_utf8(root_text);
    if (auto failure = check_root(root, root_text, "data_loader::load_all_tiers", false)) return std::move(*failure);
    DATA().set_data_root(root_text);
    Listing listing = list_tiers(root);
    std::vector<ReadOutcome> outcomes;
    std::vector<char> replaced;
    load_listing(listing, outcomes, replaced);
    // A FIFO, socket or device among the bundled datasheets is worth a word: it is nothing a
    // package ships. A folder named "x.json" is skipped silently, like any unreadable file.
    for (std::size_t i = 0; i < listing.files.size(); ++i) {
        if (outcomes[i].reason != NOT_A_FILE) continue;
        warn("data_loader::load_tier: skipped '" + platform::path_to_utf8(listing.files[i].path) + "': " +
             std::string(NOT_A_FILE));
    }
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
