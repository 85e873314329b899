// The one-dimensional fast transform against a plain sum in long double, over every length up to
// 40 (each small radix and their mixtures), lengths with a prime factor large enough to take
// the chirp route, and a few larger composites.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/fourier/fft.hpp"

namespace corvalith::fourier {
namespace {

std::vector<Complex> plain_sum(const std::vector<Complex>& in) {
    const std::size_t length = in.size();
    std::vector<Complex> out(length);
    for (std::size_t k = 0; k < length; ++k) {
        long double re = 0.0L, im = 0.0L;
        for (std::size_t j = 0; j < length; ++j) {
            const long double angle =
                -2.0L * std::numbers::pi_v<long double> * static_cast<long double>((j * k) % length) / length;
            re += in[j].re * std::cos(angle) - in[j].im * std::sin(angle);
            im += in[j].re * std::sin(angle) + in[j].im * std::cos(angle);
        }
        out[k] = {static_cast<double>(re), static_cast<double>(im)};
    }
    return out;
}

std::vector<std::uint64_t> lengths() {
    std::vector<std::uint64_t> all;
    for (std::uint64_t length = 1; length <= 40; ++length) all.push_back(length);
    for (std::uint64_t length : {62u, 64u, 97u, 128u, 194u, 289u, 961u, 1000u, 1024u, 1369u}) all.push_back(length);
    return all;
}

class FftAgainstPlainSum : public testing::TestWithParam<std::uint64_t> {};

TEST_P(FftAgainstPlainSum, AgreesToRoundingOfTheLargestTerm) {
    const std::uint64_t length = GetParam();
    std::vector<Complex> in(length);
    for (std::uint64_t j = 0; j < length; ++j) {
        in[j] = {std::sin(1.7 * double(j) + 0.3) + 0.25, std::cos(0.9 * double(j) * double(j)) - 0.5};
    }
    const std::vector<Complex> want = plain_sum(in);
    std::vector<Complex> got = in, scratch;
    const FftPlan plan(length);
    plan.forward(got.data(), scratch);
    plan.forward(in.data(), scratch);  // the same plan and scratch serve a second line
    double largest = 0.0;
    for (const Complex& value : want) largest = std::max(largest, std::hypot(value.re, value.im));
    for (std::uint64_t k = 0; k < length; ++k) {
        EXPECT_LE(std::hypot(got[k].re - want[k].re, got[k].im - want[k].im), 1e-13 * largest) << "term " << k;
        EXPECT_EQ(in[k].re, got[k].re);
        EXPECT_EQ(in[k].im, got[k].im);
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, FftAgainstPlainSum, testing::ValuesIn(lengths()));

}  // namespace
}  // namespace corvalith::fourier
