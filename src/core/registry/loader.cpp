// Loading the datasheet directory. The files of all tiers are listed first and then parsed
// file by file on the worker pool, so one large tier does not leave the other workers idle.
// Each tier's entries are then inserted by a single worker.
#include "core/registry/loader.hpp"

#include <array>
#include <filesystem>
#include <fstream>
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

// The entry name of a listing entry: the stem of "<stem>.json" (the extension compared exactly,
// a leading dot not counting as one), when that stem is valid UTF-8.
std::optional<std::string> entry_name(const fs::path& file_name) {
    const std::string name = platform::path_to_utf8(file_name);
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0 || name.compare(dot + 1, std::string::npos, "json") != 0) {
        return std::nullopt;
    }
    std::string stem = name.substr(0, dot);
    if (!text::is_valid_utf8(stem)) return std::nullopt;
    return stem;
}

void list_tier(const fs::path& root, Tier tier, std::vector<DatasheetFile>& files) {
    const fs::path directory = root / tier_name(tier);
    std::error_code error;
    if (!fs::is_directory(directory, error)) return;
    fs::directory_iterator it(directory, error);
    if (error) return;
    // A failed read of the listing ends it; the files listed so far are still loaded.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        if (auto name = entry_name(it->path().filename())) files.push_back({it->path(), std::move(*name)});
    }
}

std::optional<std::string> read_text(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary | std::ios::ate);
    if (!stream) return std::nullopt;
    const std::streamoff size = stream.tellg();
    if (size < 0) return std::nullopt;
    std::string content(static_cast<std::size_t>(size), '\0');
    stream.seekg(0);
    if (!stream.read(content.data(), size) || !text::is_valid_utf8(content)) return std::nullopt;
    return content;
}

// The file's document, or nothing when it cannot be read or parsed. A directory named "x.json"
// opens but cannot be read, so it is skipped like any unreadable file.
std::optional<json::Value> read_datasheet(const DatasheetFile& file) {
    try {
        std::optional<std::string> content = read_text(file.path);
        if (!content) return std::nullopt;
        json::ParseResult parsed = json::parse(*content);
        if (!parsed.ok) return std::nullopt;
        return std::move(parsed.value);
    } catch (const std::exception&) {
        return std::nullopt;  // out of memory on one file: skipped like any file that cannot be loaded
    }
}

}  // namespace

Status load_all_tiers(const std::string& root_text) {
    const fs::path root = platform::path_from_utf8(root_text);
    std::error_code error;
    const fs::file_status status = fs::status(root, error);
    if (error || !fs::exists(status)) {
        return operating_failure("data_loader::load_all_tiers: root does not exist: " + root_text);
    }
    if (!fs::is_directory(status)) {
        return operating_failure("data_loader::load_all_tiers: root is not a directory: " + root_text);
    }
    DATA().set_data_root(root_text);

    // Files are read and parsed in parallel, then each tier's documents are inserted by one
    // worker, so that workers never queue on the lock of a large tier.
    std::vector<DatasheetFile> files;
    std::array<std::size_t, TIER_COUNT + 1> tier_start{};
    for (std::size_t t = 0; t < TIER_COUNT; ++t) {
        tier_start[t] = files.size();
        list_tier(root, static_cast<Tier>(t), files);
    }
    tier_start[TIER_COUNT] = files.size();
    std::vector<std::optional<json::Value>> documents(files.size());
    parallel_for(files.size(), [&](std::size_t i) { documents[i] = read_datasheet(files[i]); });
    parallel_for(TIER_COUNT, [&](std::size_t t) {
        for (std::size_t i = tier_start[t]; i < tier_start[t + 1]; ++i) {
            if (!documents[i]) continue;
            try {
                (void)DATA().insert_entry(TIER_NAMES[t], std::move(files[i].name), std::move(*documents[i]));
            } catch (const std::exception&) {
                // Out of memory while indexing one entry: skipped like a file that cannot be loaded.
            }
        }
    });
    return Done{};
}

}  // namespace corvalith
