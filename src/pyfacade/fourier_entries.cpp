// Entry point of Fourier baking: binds the arguments, bakes the named entry through the
// registry-backed sampler, and builds the result dict in its documented key order.
#include "core/fourier/bake.hpp"
#include "core/fourier/entry_sampler.hpp"
#include "pyfacade/binder.hpp"
#include "pyfacade/entries.hpp"
#include "pyfacade/errors.hpp"

namespace corvalith::facade {
namespace {

constexpr const char* BAKE_PARAMS[] = {"entry_name", "property", "bounds", "grid_size", "truncate_threshold"};
constexpr Signature BAKE{"py_bake_fourier", BAKE_PARAMS, 4};

// A bake can keep hundreds of thousands of terms, each a dict with these keys.
ResultKey N_KEY{"n"}, M_KEY{"m"}, L_KEY{"l"}, AMPLITUDE_KEY{"amplitude"}, PHASE_KEY{"phase"};

PyObject* coefficient_to_python(const fourier::FourierCoefficient& term) {
    PyObject* dict = PyDict_New();
    if (dict == nullptr) return nullptr;
    if (set_item(dict, N_KEY, to_python(std::int64_t{term.n})) &&
        set_item(dict, M_KEY, to_python(std::int64_t{term.m})) &&
        set_item(dict, L_KEY, to_python(std::int64_t{term.l})) &&
        set_item(dict, AMPLITUDE_KEY, to_python(term.amplitude)) &&
        set_item(dict, PHASE_KEY, to_python(term.phase))) {
        return dict;
    }
    Py_DECREF(dict);
    return nullptr;
}

template <class Items, class Convert>
PyObject* list_to_python(const Items& items, Convert convert_item) {
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(items.size()));
    if (list == nullptr) return nullptr;
    Py_ssize_t index = 0;
    for (const auto& item : items) {
        PyObject* element = convert_item(item);
        if (element == nullptr) {
            Py_DECREF(list);
            return nullptr;
        }
        PyList_SET_ITEM(list, index++, element);
    }
    return list;
}

PyObject* bake_to_python(const fourier::FourierBake& bake) {
    PyObject* dict = PyDict_New();
    if (dict == nullptr) return nullptr;
    const auto to_float = [](double value) { return to_python(value); };
    if (set_item(dict, "property_name", to_python(bake.property_name)) &&
        set_item(dict, "base_value", to_python(bake.base_value)) &&
        set_item(dict, "domain_size_m", list_to_python(bake.domain_size_m, to_float)) &&
        set_item(dict, "coefficients", list_to_python(bake.coefficients, coefficient_to_python)) &&
        set_item(dict, "boundary_condition", to_python(bake.boundary_condition))) {
        return dict;
    }
    Py_DECREF(dict);
    return nullptr;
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
