// The discrete Fourier transform of a real sample grid over the half of the frequency lattice
// that baking reads, computed axis by axis rather than as one sum per frequency.
#pragma once

#include <cstdint>
#include <vector>

#include "core/fourier/bake.hpp"

namespace corvalith::fourier {

struct Complex {
    double re = 0.0;
    double im = 0.0;
};

// Sum over all cells of v * exp(-2 pi i (n ix/nx + m iy/ny + l iz/nz)) for n in [0, nx/2],
// m in [-ny/2, ny/2], l in [-nz/2, nz/2] (halves rounded down).
class HalfTransform {
public:
    // `samples` is the nx * ny * nz grid, x outermost, z innermost.
    HalfTransform(const std::vector<double>& samples, const GridSize& grid_size);

    const Complex& at(std::int64_t n, std::int64_t m, std::int64_t l) const;

private:
    std::int64_t half_y_, half_z_;
    std::uint64_t rows_m_, rows_l_;
    std::vector<Complex> values_;
};

// Product of the counts; throws std::bad_alloc when it overflows or no array of that many
// complex values could exist.
std::uint64_t checked_count(std::uint64_t a, std::uint64_t b, std::uint64_t c);

}  // namespace corvalith::fourier
