// Entry points of the sampling functions.
#include <array>
#include <optional>
#include <string>

#include "core/sample/lookup.hpp"
#include "core/sample/point.hpp"
#include "pyfacade/binder.hpp"
#include "pyfacade/entries.hpp"
#include "pyfacade/errors.hpp"

namespace corvalith::facade {

namespace {

// The count 2 makes name and property required; at and scale_m parse into optionals and may be
// omitted or None, per the docstring.
constexpr const char* SAMPLE_PARAMS[] = {"name", "property", "at", "scale_m"};
constexpr Signature SAMPLE{"py_sample", SAMPLE_PARAMS, 2};

CORVALITH_FASTCALL(py_sample) {
    return guarded([&]() -> PyObject* {
        std::string name, property;
        std::optional<std::array<double, 3>> at;
        std::optional<double> scale_m;
        if (!parse_arguments(SAMPLE, args, nargs, kwnames, name, property, at, scale_m)) return nullptr;
        // Empty names are rejected after parsing and before any lookup, name first, so a call with
        // both empty reports only the name.
        if (name.empty()) CORVALITH_FAULT("py_sample: name must be non-empty");
        if (property.empty()) CORVALITH_FAULT("py_sample: property must be non-empty");
        // at and scale_m reach sample_point still as optionals, so what a missing point or scale
        // means is decided there.
        const Result<double> value = sample::sample_point(name, property, at, scale_m);
        // Every sampling failure, the Voronoi ones included, is a KeyError here.
        if (!value) return raise(PyExc_KeyError, value.failure().message);
        return to_python(*value);
    });
}

constexpr const char* DATA_SHEET_PARAMS[] = {"name"};
constexpr Signature DATA_SHEET{"py_data_sheet", DATA_SHEET_PARAMS, 1};

CORVALITH_FASTCALL(py_data_sheet) {
    return guarded([&]() -> PyObject* {
        std::string name;
        if (!parse_arguments(DATA_SHEET, args, nargs, kwnames, name)) return nullptr;
        // The same empty-name check as in py_sample, made before the entry lookup.
        if (name.empty()) CORVALITH_FAULT("py_data_sheet: name must be non-empty");
        Result<json::Value> entry = sample::lookup_entry(name);
        if (!entry) return raise(PyExc_KeyError, entry.failure().message);
        // As in py_get, the entry's JSON becomes a dict through json_to_python; the lookup failure
        // above is always raised as KeyError.
        return json_to_python(*entry);
    });
}

}  // namespace

PyMethodDef py_sample_def = fastcall_method("py_sample", py_sample,
    "py_sample(name, property, at=None, scale_m=None)\n--\n\n"
    "Accelerated twin of `corvalith.sample.sample`.\n\n"
    "`at` is `(x, y, z)` or `None`; `scale_m` is a float or `None`.");

PyMethodDef py_data_sheet_def = fastcall_method("py_data_sheet", py_data_sheet,
    "py_data_sheet(name)\n--\n\n"
    "Accelerated twin of `corvalith.sample.data_sheet`.\n\n"
    "Returns the bulk Properties dict for the named entry.");

}  // namespace corvalith::facade
