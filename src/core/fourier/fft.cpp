// Self-sorting (Stockham) mixed-radix passes: each pass merges `radix` transforms of length
// `span` into one of length span * radix, reading one buffer and writing the other, so no bit
// reversal is needed and any factorisation works. Radix 2, 3 and 4 have their own butterflies;
// other small primes use a plain sum over their roots. A prime factor above MAX_PASS_RADIX
// would make that sum cost more than a convolution, so the whole length then goes through the
// chirp form: x[j] w[j] convolved with conj(w), w[j] = exp(-pi i j^2 / length), done with
// power-of-two transforms of at least 2 * length - 1 points.
#include "core/fourier/fft.hpp"

#include <cmath>
#include <new>
#include <numbers>

namespace corvalith::fourier {
namespace {

constexpr std::uint64_t MAX_PASS_RADIX = 31;

// exp(-2 pi i numerator / denominator); the fraction is reduced first so large products keep
// their precision.
Complex unit_root(std::uint64_t numerator, std::uint64_t denominator) {
    const double angle = -2.0 * std::numbers::pi * (static_cast<double>(numerator % denominator) /
                                                     static_cast<double>(denominator));
    return {std::cos(angle), std::sin(angle)};
}

Complex times(const Complex& a, const Complex& b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

// Factors in pass order: fours first (fewest passes), then a two, then odd primes ascending.
std::vector<std::uint64_t> factor(std::uint64_t length) {
    std::vector<std::uint64_t> radices;
    while (length % 4 == 0) {
        radices.push_back(4);
        length /= 4;
    }
    if (length % 2 == 0) {
        radices.push_back(2);
        length /= 2;
    }
    for (std::uint64_t p = 3; p * p <= length; p += 2) {
        while (length % p == 0) {
            radices.push_back(p);
            length /= p;
        }
    }
    if (length > 1) radices.push_back(length);
    return radices;
}

void butterfly2(Complex* v) {
    const Complex a = v[0], b = v[1];
    v[0] = {a.re + b.re, a.im + b.im};
    v[1] = {a.re - b.re, a.im - b.im};
}

void butterfly3(Complex* v) {
    constexpr double HALF_ROOT3 = 0.8660254037844386;
    const Complex t{v[1].re + v[2].re, v[1].im + v[2].im};
    const Complex d{v[1].re - v[2].re, v[1].im - v[2].im};
    const Complex mid{v[0].re - 0.5 * t.re, v[0].im - 0.5 * t.im};
    // (v1 - v2) * -i sqrt(3)/2
    const Complex s{HALF_ROOT3 * d.im, -HALF_ROOT3 * d.re};
    v[0] = {v[0].re + t.re, v[0].im + t.im};
    v[1] = {mid.re + s.re, mid.im + s.im};
    v[2] = {mid.re - s.re, mid.im - s.im};
}

void butterfly4(Complex* v) {
    const Complex t0{v[0].re + v[2].re, v[0].im + v[2].im};
    const Complex t1{v[0].re - v[2].re, v[0].im - v[2].im};
    const Complex t2{v[1].re + v[3].re, v[1].im + v[3].im};
    const Complex t3{v[1].re - v[3].re, v[1].im - v[3].im};
    v[0] = {t0.re + t2.re, t0.im + t2.im};
    v[2] = {t0.re - t2.re, t0.im - t2.im};
    v[1] = {t1.re + t3.im, t1.im - t3.re};  // t1 - i t3
    v[3] = {t1.re - t3.im, t1.im + t3.re};  // t1 + i t3
}

void butterfly_any(Complex* v, std::uint32_t radix, const std::vector<Complex>& roots) {
    Complex in[MAX_PASS_RADIX];
    for (std::uint32_t r = 0; r < radix; ++r) in[r] = v[r];
    for (std::uint32_t q = 0; q < radix; ++q) {
        Complex sum = in[0];
        std::uint32_t root = 0;
        for (std::uint32_t r = 1; r < radix; ++r) {
            root += q;
            if (root >= radix) root -= radix;
            const Complex product = times(in[r], roots[root]);
            sum.re += product.re;
            sum.im += product.im;
        }
        v[q] = sum;
    }
}

std::uint64_t next_power_of_two(std::uint64_t at_least) {
    std::uint64_t power = 1;
    while (power < at_least) {
        if (power > (std::uint64_t{1} << 62)) throw std::bad_alloc();
        power <<= 1;
    }
    return power;
}

}  // namespace

struct FftPlan::Chirp {
    explicit Chirp(std::uint64_t length) : padded(next_power_of_two(2 * length - 1)) {
        weights.resize(length);
        // j^2 mod 2 * length keeps the angle small and exact; it is stepped as (j + 1)^2 = j^2 + 2j + 1
        // so no product can overflow.
        const std::uint64_t period = 2 * length;
        std::uint64_t square = 0;
        for (std::uint64_t j = 0; j < length; ++j) {
            weights[j] = unit_root(square, period);
            square += 2 * j + 1;
            while (square >= period) square -= period;
        }
        kernel.assign(padded.length(), Complex{});
        kernel[0] = {weights[0].re, -weights[0].im};
        for (std::uint64_t j = 1; j < length; ++j) {
            kernel[j] = kernel[padded.length() - j] = {weights[j].re, -weights[j].im};
        }
        std::vector<Complex> scratch;
        padded.forward(kernel.data(), scratch);
    }

    FftPlan padded;
    std::vector<Complex> weights;  // exp(-pi i j^2 / length)
    std::vector<Complex> kernel;   // the transform of conj(weights), wrapped around
};

FftPlan::FftPlan(std::uint64_t length) : length_(length) {
    const std::vector<std::uint64_t> factors = factor(length);
    // Ascending factors: the last is the largest.
    if (!factors.empty() && factors.back() > MAX_PASS_RADIX) {
        chirp_ = std::make_unique<Chirp>(length);
        return;
    }
    std::uint64_t span = 1;
    for (const std::uint64_t factor_value : factors) {
        const auto radix = static_cast<std::uint32_t>(factor_value);
        Pass pass{radix, span, {}, {}};
        pass.twiddles.resize(span * radix);
        for (std::uint64_t k = 0; k < span; ++k) {
            for (std::uint32_t r = 0; r < radix; ++r) pass.twiddles[k * radix + r] = unit_root(r * k, span * radix);
        }
        if (radix > 4) {
            for (std::uint32_t j = 0; j < radix; ++j) pass.roots.push_back(unit_root(j, radix));
        }
        passes_.push_back(std::move(pass));
        span *= radix;
    }
}

FftPlan::~FftPlan() = default;

void FftPlan::mixed_radix(Complex* line, Complex* spare) const {
    Complex* from = line;
    Complex* to = spare;
    for (const Pass& pass : passes_) {
        const std::uint64_t stride = length_ / pass.radix;
        const std::uint32_t radix = pass.radix;
        Complex v[MAX_PASS_RADIX];
        for (std::uint64_t block = 0; block < stride / pass.span; ++block) {
            for (std::uint64_t k = 0; k < pass.span; ++k) {
                const std::uint64_t j = block * pass.span + k;
                const Complex* twiddle = &pass.twiddles[k * radix];
                v[0] = from[j];
                for (std::uint32_t r = 1; r < radix; ++r) v[r] = times(from[j + r * stride], twiddle[r]);
                switch (radix) {
                    case 2: butterfly2(v); break;
                    case 3: butterfly3(v); break;
                    case 4: butterfly4(v); break;
                    default: butterfly_any(v, radix, pass.roots); break;
                }
                Complex* out = &to[block * pass.span * radix + k];
                for (std::uint32_t r = 0; r < radix; ++r) out[r * pass.span] = v[r];
            }
        }
        std::swap(from, to);
    }
    if (from != line) std::copy(from, from + length_, line);
}

void FftPlan::forward(Complex* line, std::vector<Complex>& scratch) const {
    if (!chirp_) {
        if (scratch.size() < length_) scratch.resize(length_);
        mixed_radix(line, scratch.data());
        return;
    }
    const std::uint64_t padded = chirp_->padded.length();
    if (scratch.size() < 2 * padded) scratch.resize(2 * padded);
    Complex* work = scratch.data();
    Complex* spare = work + padded;
    for (std::uint64_t j = 0; j < length_; ++j) work[j] = times(line[j], chirp_->weights[j]);
    std::fill(work + length_, work + padded, Complex{});
    chirp_->padded.mixed_radix(work, spare);
    // The inverse transform as the conjugate of the forward transform of the conjugate.
    for (std::uint64_t j = 0; j < padded; ++j) {
        const Complex product = times(work[j], chirp_->kernel[j]);
        work[j] = {product.re, -product.im};
    }
    chirp_->padded.mixed_radix(work, spare);
    const double scale = 1.0 / static_cast<double>(padded);
    for (std::uint64_t k = 0; k < length_; ++k) {
        line[k] = times({work[k].re * scale, -work[k].im * scale}, chirp_->weights[k]);
    }
}

}  // namespace corvalith::fourier
