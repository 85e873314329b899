// A fast discrete Fourier transform of one complex line of any length: mixed-radix passes for
// lengths made of small factors, and a chirp convolution through a power-of-two transform for
// lengths with a large prime factor.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace corvalith::fourier {

struct Complex {
    double re = 0.0;
    double im = 0.0;
};

// out[k] = sum over j of in[j] * exp(-2 pi i j k / length), for one fixed length. A plan holds
// only its tables, so one plan serves every line of an axis.
class FftPlan {
public:
    explicit FftPlan(std::uint64_t length);
    ~FftPlan();
    FftPlan(const FftPlan&) = delete;
    FftPlan& operator=(const FftPlan&) = delete;

    std::uint64_t length() const { return length_; }

    // Transforms `line` (length() values) in place; `scratch` is resized as needed and may be
    // reused across calls to avoid an allocation per line.
    void forward(Complex* line, std::vector<Complex>& scratch) const;

private:
    struct Pass {
        std::uint32_t radix;
        std::uint64_t span;               // length of the sub-transforms this pass combines
        std::vector<Complex> twiddles;    // [k][r] = exp(-2 pi i r k / (span * radix)), k < span
        std::vector<Complex> roots;       // exp(-2 pi i j / radix), for radices without their own kernel
    };
    struct Chirp;

    void mixed_radix(Complex* line, Complex* spare) const;

    std::uint64_t length_;
    std::vector<Pass> passes_;
    std::unique_ptr<Chirp> chirp_;        // set when the length has a prime factor too large for a pass
};

}  // namespace corvalith::fourier
