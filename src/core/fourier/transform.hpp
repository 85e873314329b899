// The discrete Fourier transform of a real sample grid over the half of the frequency lattice
// that baking reads, computed as fast transforms along each axis in turn.
#pragma once

#include <cstdint>
#include <vector>

#include "core/fourier/bake.hpp"
#include "core/fourier/fft.hpp"

namespace corvalith::fourier {

// Sum over all cells of v * exp(-2 pi i (n ix/nx + m iy/ny + l iz/nz)) for n in [0, nx/2],
// m in [-ny/2, ny/2] and l in [-nz/2, nz/2] (halves rounded down).
class HalfTransform {
public:
    // `samples` is the nx * ny * nz grid, x outermost, z innermost.
    HalfTransform(const std::vector<double>& samples, const GridSize& grid_size);

    // Zero parts are +0.0, as a sum that starts from +0.0 gives them (so their phase is 0, not pi).
    Complex at(std::int64_t n, std::int64_t m, std::int64_t l) const;

private:
    std::uint64_t ny_, nz_;
    std::vector<Complex> values_;  // [n][m mod ny][l mod nz]
};

// Product of the counts; throws std::bad_alloc when it overflows or no array of that many
// complex values could exist.
std::uint64_t checked_count(std::uint64_t a, std::uint64_t b, std::uint64_t c);

}  // namespace corvalith::fourier
