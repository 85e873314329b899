// Out of memory for a reason worth telling: a grid or buffer too large to hold. It is a
// std::bad_alloc, so every handler of running out of memory still sees it; the Python facade
// raises MemoryError with its message.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <utility>

namespace corvalith {

class TooLarge : public std::bad_alloc {
public:
    explicit TooLarge(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// "grid too large: NX x NY x NZ voxels"
inline std::string grid_too_large_message(std::uint64_t nx, std::uint64_t ny, std::uint64_t nz) {
    std::string message = "grid too large: ";
    message.append(std::to_string(nx)).append(" x ").append(std::to_string(ny)).append(" x ");
    return message.append(std::to_string(nz)).append(" voxels");
}

}  // namespace corvalith
