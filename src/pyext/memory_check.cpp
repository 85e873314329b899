// What the process can still allocate, read from the system (see memory_check.hpp).
#include "pyext/memory_check.hpp"

#include <algorithm>
#include <fstream>
#include <limits>
#include <string>

#if defined(__linux__)
#include <sys/resource.h>
#endif

#include "pyfacade/errors.hpp"

namespace corvalith::ext {

namespace {

#if defined(__linux__)
// The "<field>: <n> kB" line of a /proc file, in bytes.
std::optional<std::uint64_t> kib_line(const char* path, std::string_view field) {
    // An unreadable file yields no lines and ends in nullopt. The field must be followed directly
    // by ':', so a longer name that only starts with it does not match. For example, "VmSize:
    // 123456 kB" parses as 123456, because stoull skips the spaces and stops at " kB", giving
    // 126418944 bytes.
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (line.size() > field.size() && line.compare(0, field.size(), field) == 0 && line[field.size()] == ':') {
            try {
                return std::stoull(line.substr(field.size() + 1)) * 1024;
            } catch (const std::exception&) {
                return std::nullopt;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::uint64_t> address_space_headroom() {
    rlimit limit{};
    // Without a finite limit this bound is absent and drops out of the minimum. An unreadable
    // VmSize counts as zero use.
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    const std::uint64_t used = kib_line("/proc/self/status", "VmSize").value_or(0);
    // Clamped at zero when use already exceeds the limit, instead of wrapping around.
    return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

std::optional<std::uint64_t> first_number(const std::string& path) {
    std::ifstream file(path);
    std::uint64_t value = 0;
    if (file >> value) return value;
    return std::nullopt;
}

// What the process's cgroup (v2) may still charge: memory.max less memory.current.
std::optional<std::uint64_t> cgroup_headroom() {
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    while (std::getline(groups, line)) {
        // Only the cgroup v2 entry, of the form "0::<path>", is used.
        if (line.rfind("0::", 0) != 0) continue;
        const std::string folder = "/sys/fs/cgroup" + line.substr(3);
        const std::optional<std::uint64_t> limit = first_number(folder + "/memory.max");  // "max" reads as none
        const std::optional<std::uint64_t> current = first_number(folder + "/memory.current");
        // If either file is missing or unparsable, the cgroup gives no bound at all.
        if (!limit || !current) return std::nullopt;
        return *limit > *current ? *limit - *current : 0;
    }
    return std::nullopt;
}
#endif

}  // namespace

std::optional<std::uint64_t> available_memory() {
    std::optional<std::uint64_t> least;
#if defined(__linux__)
    // The smallest of the bounds that exist. Off Linux none is read and the result is nullopt.
    for (const std::optional<std::uint64_t> bound :
         {kib_line("/proc/meminfo", "MemAvailable"), address_space_headroom(), cgroup_headroom()}) {
        if (bound) least = least ? std::min(*least, *bound) : *bound;
    }
#endif
    return least;
}

bool grid_memory_suffices(std::string_view operation, const sample::GridDims& dims, std::uint64_t bytes_per_voxel) {
    const Result<std::uint64_t> count = dims.count();
    // An uncountable size, or one whose byte total would overflow, passes here, so the engine can
    // refuse it itself.
    if (!count || *count > std::numeric_limits<std::uint64_t>::max() / bytes_per_voxel) return true;
    const std::uint64_t needed = *count * bytes_per_voxel;
    const std::optional<std::uint64_t> free = available_memory();
    // When available memory is unknown, the grid is allowed.
    if (!free || needed <= *free) return true;
    std::string message(operation);
    message.append(": needs ").append(std::to_string(needed)).append(" bytes for ");
    message.append(std::to_string(dims.nx)).append("x").append(std::to_string(dims.ny)).append("x");
    message.append(std::to_string(dims.nz)).append(" cells, ").append(std::to_string(*free)).append(" bytes available");
    // For example: "phase_grid: needs 4000000000 bytes for 1000x1000x1000 cells, 2147483648 bytes
    // available".
    facade::raise(PyExc_MemoryError, message);
    return false;
}

}  // namespace corvalith::ext
