// The registry-backed point sampler. The entry is fetched lazily so that a bake refused by its
// validation never touches the registry, and only once because the registry cannot change while
// a bake runs (the caller holds the interpreter lock throughout).
#include "core/fourier/entry_sampler.hpp"

#include <optional>
#include <utility>

#include "core/sample/lookup.hpp"
#include "core/sample/prepared.hpp"

namespace corvalith::fourier {
namespace {

class EntrySampler {
public:
    EntrySampler(std::string entry_name, std::string property)
        : entry_name_(std::move(entry_name)), property_(std::move(property)) {}

    Result<double> operator()(const sample::Point& at, double scale_m) {
        if (!entry_) entry_.emplace(sample::lookup_entry(entry_name_));
        if (!*entry_) return entry_->failure();
        // A bake samples at one scale; the sampler prepared for it serves every cell.
        if (!prepared_ || prepared_scale_ != scale_m) {
            prepared_.emplace(**entry_, property_, scale_m);
            prepared_scale_ = scale_m;
        }
        return prepared_->at(at);
    }

private:
    std::string entry_name_;
    std::string property_;
    std::optional<Result<json::Value>> entry_;  // fetched on the first sample
    std::optional<sample::PreparedSampler> prepared_;
    double prepared_scale_ = 0.0;
};

}  // namespace

PointSampler entry_sampler(std::string entry_name, std::string property) {
    return EntrySampler(std::move(entry_name), std::move(property));
}

}  // namespace corvalith::fourier
