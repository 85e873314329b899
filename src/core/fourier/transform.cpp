// The half-lattice transform as three passes of one-dimensional sums. The exponential of a frequency
// factorises over the axes, so summing x first (only the non-negative half of n is ever read,
// which halves every later array), then y, then z costs about cells * (nx + ny + nz) / 2
// products instead of one product per cell and frequency.
#include "core/fourier/transform.hpp"

#include <cmath>
#include <limits>
#include <new>
#include <optional>

#include "core/common/platform.hpp"

#include "core/common/progress.hpp"

namespace corvalith::fourier {
namespace {

constexpr double TWO_PI = 6.283185307179586;

std::uint64_t checked_product(std::uint64_t a, std::uint64_t b) {
    const std::optional<std::uint64_t> product = platform::checked_multiply(a, b);
    if (!product) throw std::bad_alloc();
    return *product;
}

// exp(-2 pi i j / length) for j in [0, length): every twiddle of an axis is one of these,
// picked by the wave number times the index, reduced modulo the length.
std::vector<Complex> roots_of_unity(std::uint64_t length) {
    std::vector<Complex> roots(length);
    const double count = static_cast<double>(length);
    for (std::uint64_t j = 0; j < length; ++j) {
        const double angle = -TWO_PI * (static_cast<double>(j) / count);
        roots[j] = {std::cos(angle), std::sin(angle)};
    }
    return roots;
}

void accumulate(Complex& sum, double value, const Complex& w) {
    sum.re += value * w.re;
    sum.im += value * w.im;
}

void accumulate(Complex& sum, const Complex& value, const Complex& w) {
    sum.re += value.re * w.re - value.im * w.im;
    sum.im += value.re * w.im + value.im * w.re;
}

// Input viewed as [outer][length][inner]; output [outer][wave][inner] with
// out[o][k][i] = sum over a of in[o][a][i] * exp(-2 pi i k a / length), k from first to last.
// Accumulators start at +0.0, so an all-zero input gives +0.0 parts (phase 0, not pi).
template <class Sample>
std::vector<Complex> transform_axis(const std::vector<Sample>& input, std::uint64_t outer, std::uint64_t length,
                                    std::uint64_t inner, std::int64_t first_wave, std::int64_t last_wave) {
    const std::uint64_t waves = static_cast<std::uint64_t>(last_wave - first_wave + 1);
    std::vector<Complex> output(checked_count(outer, waves, inner));
    const std::vector<Complex> roots = roots_of_unity(length);
    const auto span = static_cast<std::int64_t>(length);
    progress::Ticker ticker(outer * waves);
    for (std::uint64_t o = 0; o < outer; ++o) {
        for (std::uint64_t k = 0; k < waves; ++k) {
            ticker.advance(o * waves + k);
            const std::int64_t wave = first_wave + static_cast<std::int64_t>(k);
            const auto step = static_cast<std::uint64_t>(((wave % span) + span) % span);
            Complex* out = &output[(o * waves + k) * inner];
            std::uint64_t root = 0;
            for (std::uint64_t a = 0; a < length; ++a) {
                const Complex& w = roots[root];
                const Sample* in = &input[(o * length + a) * inner];
                for (std::uint64_t i = 0; i < inner; ++i) accumulate(out[i], in[i], w);
                root += step;
                if (root >= length) root -= length;
            }
        }
    }
    return output;
}

}  // namespace

std::uint64_t checked_count(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    const std::uint64_t count = checked_product(checked_product(a, b), c);
    if (count > std::vector<Complex>().max_size()) throw std::bad_alloc();
    return count;
}

HalfTransform::HalfTransform(const std::vector<double>& samples, const GridSize& grid_size) {
    const auto [nx, ny, nz] = grid_size;
    const auto half_x = static_cast<std::int64_t>(nx / 2);
    half_y_ = static_cast<std::int64_t>(ny / 2);
    half_z_ = static_cast<std::int64_t>(nz / 2);
    rows_m_ = static_cast<std::uint64_t>(2 * half_y_ + 1);
    rows_l_ = static_cast<std::uint64_t>(2 * half_z_ + 1);
    const auto rows_n = static_cast<std::uint64_t>(half_x + 1);

    // [ix][iy][iz] -> [n][iy][iz] -> [n][m][iz] -> [n][m][l]
    const std::vector<Complex> by_x = transform_axis(samples, 1, nx, checked_product(ny, nz), 0, half_x);
    const std::vector<Complex> by_xy = transform_axis(by_x, rows_n, ny, nz, -half_y_, half_y_);
    values_ = transform_axis(by_xy, checked_product(rows_n, rows_m_), nz, 1, -half_z_, half_z_);
}

const Complex& HalfTransform::at(std::int64_t n, std::int64_t m, std::int64_t l) const {
    const auto row = static_cast<std::uint64_t>(n) * rows_m_ + static_cast<std::uint64_t>(m + half_y_);
    return values_[row * rows_l_ + static_cast<std::uint64_t>(l + half_z_)];
}

}  // namespace corvalith::fourier
