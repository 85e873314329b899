// Entry point of Fourier baking: binds the arguments, bakes the named entry through the
// registry-backed sampler, and builds the result dict in its documented key order.
#include "core/fourier/bake.hpp"
#include "core/fourier/entry_sampler.hpp"
#include "pyfacade/binder.hpp"
#include "pyfacade/entries.hpp"
#include "pyfacade/errors.hpp"
#include "pyfacade/lists.hpp"
#include "pyfacade/owned.hpp"

namespace corvalith::facade {
namespace {

constexpr const char* BAKE_PARAMS[] = {"entry_name", "property", "bounds", "grid_size", "truncate_threshold"};
constexpr Signature BAKE{"py_bake_fourier", BAKE_PARAMS, 4};

// A bake can keep hundreds of thousands of terms, each a dict with these keys.
ResultKey N_KEY{"n"}, M_KEY{"m"}, L_KEY{"l"}, AMPLITUDE_KEY{"amplitude"}, PHASE_KEY{"phase"};

PyObject* coefficient_to_python(const fourier::FourierCoefficient& term) {
    Owned dict{PyDict_New()};
    if (!dict || !set_item(dict.get(), N_KEY, to_python(std::int64_t{term.n})) ||
        !set_item(dict.get(), M_KEY, to_python(std::int64_t{term.m})) ||
        !set_item(dict.get(), L_KEY, to_python(std::int64_t{term.l})) ||
        !set_item(dict.get(), AMPLITUDE_KEY, to_python(term.amplitude)) ||
        !set_item(dict.get(), PHASE_KEY, to_python(term.phase))) {
        return nullptr;
    }
    return dict.release();
}

PyObject* bake_to_python(const fourier::FourierBake& bake) {
    Owned dict{PyDict_New()};
    const auto to_float = [](double value) { return to_python(value); };
    if (!dict || !set_item(dict.get(), "property_name", to_python(bake.property_name)) ||
        !set_item(dict.get(), "base_value", to_python(bake.base_value)) ||
        !set_item(dict.get(), "domain_size_m", list_to_python(bake.domain_size_m, to_float)) ||
        !set_item(dict.get(), "coefficients", list_to_python(bake.coefficients, coefficient_to_python)) ||
        !set_item(dict.get(), "boundary_condition", to_python(bake.boundary_condition))) {
        return nullptr;
    }
    return dict.release();
}

CORVALITH_FASTCALL(py_bake_fourier) {
    return guarded([&]() -> PyObject* {
        std::string entry_name, property;
        sample::Bounds bounds{};
        fourier::GridSize grid_size{};
        double truncate_threshold = 0.01;
        if (!parse_arguments(BAKE, args, nargs, kwnames, entry_name, property, bounds, grid_size, truncate_threshold)) {
            return nullptr;
        }
        Result<fourier::FourierBake> bake =
            fourier::fourier_bake(entry_name, property, bounds, grid_size,
                                  truncate_threshold, fourier::entry_sampler(entry_name, property));
        if (!bake) return raise_failure(bake.failure());
        return bake_to_python(*bake);
    });
}

}  // namespace

PyMethodDef py_bake_fourier_def = fastcall_method("py_bake_fourier", py_bake_fourier,
    "py_bake_fourier(entry_name, property, bounds, grid_size, truncate_threshold=0.01)\n--\n\n"
    "Bake a material property into a Fourier expansion.\n"
    "Returns a dict: {property_name, base_value, domain_size_m, coefficients, boundary_condition}\n"
    "where coefficients is a list of {n, m, l, amplitude, phase}.");

}  // namespace corvalith::facade
