// Loading the datasheet directory. The files of all tiers are listed first and then parsed
// file by file on the worker pool, so one large tier does not leave the other workers idle.
// Each tier's entries are then inserted by a single worker.
#include "core/registry/loader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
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

// What reading one listed file gave.
struct Datasheet {
    std::optional<json::Value> document;  // absent when the file was skipped
    bool not_a_file = false;              // a FIFO, socket or device: skipped with a warning
};

// Closes a descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// The file's bytes when it is a regular file. Opening does not block: a FIFO named "x.json" would
// otherwise wait for a writer forever and hang the import.
std::optional<std::string> read_text(const fs::path& path, bool& not_a_file) {
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    // A socket cannot be opened at all: the system says there is no such device.
    not_a_file = file.fd < 0 && errno == ENXIO;
    struct stat status {};
    if (file.fd < 0 || ::fstat(file.fd, &status) != 0) return std::nullopt;
    if (!S_ISREG(status.st_mode)) {
        // A directory named "x.json" is skipped without a word, like any unreadable file.
        not_a_file = !S_ISDIR(status.st_mode);
        return std::nullopt;
    }
    std::string content(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == content.size()) content.resize(content.size() + 4096);  // the file grew since fstat
        const ssize_t got = ::read(file.fd, content.data() + filled, content.size() - filled);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(got);
    }
    content.resize(filled);
    if (!text::is_valid_utf8(content)) return std::nullopt;
    return content;
}

// The file's document, or nothing when it cannot be read or parsed.
Datasheet read_datasheet(const DatasheetFile& file) {
    Datasheet sheet;
    try {
        std::optional<std::string> content = read_text(file.path, sheet.not_a_file);
        if (!content) return sheet;
        json::ParseResult parsed = json::parse(*content);
        if (parsed.ok) sheet.document = std::move(parsed.value);
    } catch (const std::exception&) {
        // out of memory on one file: skipped like any file that cannot be loaded
    }
    return sheet;
}

}  // namespace

Status load_all_tiers(const std::string& root_text, const Warn& warn) {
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
    std::vector<Datasheet> sheets(files.size());
    parallel_for(files.size(), [&](std::size_t i) { sheets[i] = read_datasheet(files[i]); });
    // Warned from the calling thread, in listing order, once the workers are done.
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (sheets[i].not_a_file) {
            warn("data_loader::load_tier: skipped '" + platform::path_to_utf8(files[i].path) + "': not a regular file");
        }
    }
    parallel_for(TIER_COUNT, [&](std::size_t t) {
        for (std::size_t i = tier_start[t]; i < tier_start[t + 1]; ++i) {
            if (!sheets[i].document) continue;
            try {
                (void)DATA().insert_entry(TIER_NAMES[t], std::move(files[i].name), std::move(*sheets[i].document));
            } catch (const std::exception&) {
                // Out of memory while indexing one entry: skipped like a file that cannot be loaded.
            }
        }
    });
    return Done{};
}

}  // namespace corvalith
