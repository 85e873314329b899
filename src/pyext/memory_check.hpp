// Memory checked before a grid is allocated: what the grid needs against what the process can
// still get, so that a grid too large is a MemoryError rather than a process the system kills.
// The same rule and message as the public package's corvalith/_memory.py.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/sample/grid.hpp"

namespace corvalith::ext {

// The bytes the process can still allocate: the least of the system's available memory, the
// address-space limit's headroom and the cgroup's; nullopt when the system says nothing.
std::optional<std::uint64_t> available_memory();

// False, with MemoryError("<operation>: needs N bytes for AxBxC cells, A bytes available") set,
// when a grid of `dims` with `bytes_per_voxel` does not fit. Sizes that overflow are left to the
// engine, which refuses them in its own words.
bool grid_memory_suffices(std::string_view operation, const sample::GridDims& dims, std::uint64_t bytes_per_voxel);

}  // namespace corvalith::ext
