// The half-lattice transform as one-dimensional fast transforms along x, then y, then z. Only the
// non-negative half of n is ever read, so the x pass runs on real lines, two at a time packed as
// one complex line, and keeps n in [0, nx/2]; the later passes run on that half only.
#include "core/fourier/transform.hpp"

#include <new>
#include <optional>

#include "core/common/platform.hpp"

namespace corvalith::fourier {
namespace {

std::uint64_t checked_product(std::uint64_t a, std::uint64_t b) {
    const std::optional<std::uint64_t> product = platform::checked_multiply(a, b);
    if (!product) throw std::bad_alloc();
    return *product;
}

// `samples` viewed as [nx][columns]; returns [half_x + 1][columns]. Columns c and c + 1 ride in
// one line as re + i im; with Z its transform, column c's term k is (Z[k] + conj Z[-k]) / 2 and
// column c + 1's is (Z[k] - conj Z[-k]) / 2i.
std::vector<Complex> real_pass(const std::vector<double>& samples, std::uint64_t nx, std::uint64_t columns) {
    const std::uint64_t half_x = nx / 2;
    std::vector<Complex> output(checked_count(half_x + 1, columns, 1));
    const FftPlan plan(nx);
    std::vector<Complex> line(nx), scratch;
    for (std::uint64_t c = 0; c < columns; c += 2) {
        const bool pair = c + 1 < columns;
        for (std::uint64_t a = 0; a < nx; ++a) {
            const double* row = &samples[a * columns + c];
            line[a] = {row[0], pair ? row[1] : 0.0};
        }
        plan.forward(line.data(), scratch);
        for (std::uint64_t k = 0; k <= half_x; ++k) {
            const Complex& z = line[k];
            const Complex& mirror = line[k == 0 ? 0 : nx - k];
            output[k * columns + c] = {0.5 * (z.re + mirror.re), 0.5 * (z.im - mirror.im)};
            if (pair) output[k * columns + c + 1] = {0.5 * (z.im + mirror.im), 0.5 * (mirror.re - z.re)};
        }
    }
    return output;
}

// Transforms, in place, every line of `values` viewed as [outer][length][inner] along its middle axis.
void complex_pass(std::vector<Complex>& values, std::uint64_t outer, std::uint64_t length, std::uint64_t inner) {
    if (length == 1) return;
    const FftPlan plan(length);
    std::vector<Complex> scratch;
    if (inner == 1) {
        for (std::uint64_t o = 0; o < outer; ++o) plan.forward(&values[o * length], scratch);
        return;
    }
    std::vector<Complex> line(length);
    for (std::uint64_t o = 0; o < outer; ++o) {
        Complex* block = &values[o * length * inner];
        for (std::uint64_t i = 0; i < inner; ++i) {
            for (std::uint64_t a = 0; a < length; ++a) line[a] = block[a * inner + i];
            plan.forward(line.data(), scratch);
            for (std::uint64_t a = 0; a < length; ++a) block[a * inner + i] = line[a];
        }
    }
}

}  // namespace

std::uint64_t checked_count(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    const std::uint64_t count = checked_product(checked_product(a, b), c);
    if (count > std::vector<Complex>().max_size()) throw std::bad_alloc();
    return count;
}

HalfTransform::HalfTransform(const std::vector<double>& samples, const GridSize& grid_size)
    : ny_(grid_size[1]), nz_(grid_size[2]) {
    const std::uint64_t nx = grid_size[0];
    const std::uint64_t rows_n = nx / 2 + 1;
    // [ix][iy][iz] -> [n][iy][iz] -> [n][m][iz] -> [n][m][l]
    values_ = real_pass(samples, nx, checked_product(ny_, nz_));
    complex_pass(values_, rows_n, ny_, nz_);
    complex_pass(values_, checked_product(rows_n, ny_), nz_, 1);
}

Complex HalfTransform::at(std::int64_t n, std::int64_t m, std::int64_t l) const {
    // Baking reads |m| <= ny / 2 and |l| <= nz / 2, so one period brings a wave into range.
    const auto wrap = [](std::int64_t wave, std::uint64_t length) {
        return wave < 0 ? length - static_cast<std::uint64_t>(-wave) : static_cast<std::uint64_t>(wave);
    };
    const Complex& value = values_[(static_cast<std::uint64_t>(n) * ny_ + wrap(m, ny_)) * nz_ + wrap(l, nz_)];
    return {value.re + 0.0, value.im + 0.0};
}

}  // namespace corvalith::fourier
