// Entry points of the registry functions: lookup by name or formula, saving entries and listing tiers.
#include "core/get/lookup.hpp"
#include "core/get/save.hpp"
#include "core/registry/registry.hpp"
#include "pyfacade/binder.hpp"
#include "pyfacade/entries.hpp"
#include "pyfacade/errors.hpp"
#include "pyfacade/lists.hpp"

namespace corvalith::facade {

namespace {

// The count 1 matches the docstring below, where only spec lacks a default; scope_str parses into
// an optional, and per the docstring None asks for a cross-tier search.
constexpr const char* GET_PARAMS[] = {"spec", "scope_str"};
constexpr Signature GET{"py_get", GET_PARAMS, 1};

CORVALITH_FASTCALL(py_get) {
    return guarded([&]() -> PyObject* {
        std::string spec;
        std::optional<std::string> scope_str;
        if (!parse_arguments(GET, args, nargs, kwnames, spec, scope_str)) return nullptr;
        Result<json::Value> entry = get::lookup_by_spec(spec, scope_str);
        // Every failure of a lookup, formula errors included, is a KeyError.
        if (!entry) return raise(PyExc_KeyError, entry.failure().message);
        // The found entry is converted whole by json_to_python, so objects become dicts, arrays
        // lists, and scalars the matching Python values.
        return json_to_python(*entry);
    });
}

constexpr const char* SAVE_PARAMS[] = {"name", "data_json", "tier_str"};
constexpr Signature SAVE{"py_save", SAVE_PARAMS, 3};

CORVALITH_FASTCALL(py_save) {
    return guarded([&]() -> PyObject* {
        std::string name, data_json, tier_str;
        if (!parse_arguments(SAVE, args, nargs, kwnames, name, data_json, tier_str)) return nullptr;
        // name is moved into save_entry and is not read afterwards; data_json is passed on as the
        // JSON text received from Python.
        Result<std::optional<json::Value>> displaced = get::save_entry(std::move(name), data_json, tier_str);
        // Unlike py_get, a failed save is not forced to KeyError: raise_failure raises from the
        // failure value itself.
        if (!displaced) return raise_failure(displaced.failure());
        // The result is an optional inside a Result: a displaced entry comes back as its dict, and
        // a save that displaced nothing comes back as None.
        return *displaced ? json_to_python(**displaced) : none();
    });
}

PyObject* py_list_tiers(PyObject* /*module*/, PyObject* /*unused*/) {
    return guarded([]() -> PyObject* {
        // The names are copied out of the registry first, then each becomes a str in the same
        // order.
        const std::vector<std::string> names = DATA().tier_names();
        return list_to_python(names, [](const std::string& name) { return to_python(name); });
    });
}

}  // namespace

// The text up to the "--" line follows CPython's text signature convention, which inspect reads as
// the function's signature; the rest becomes the docstring.
PyMethodDef py_get_def = fastcall_method("py_get", py_get,
    "py_get(spec, scope_str=None)\n--\n\n"
    "Accelerated twin of `corvalith.get.Get`.\n\n"
    "`scope_str` is the optional tier name (for example \"atom\" or \"alloy\") or None for cross-tier search.\n"
    "Returns a Python dict.");

PyMethodDef py_save_def = fastcall_method("py_save", py_save,
    "py_save(name, data_json, tier_str)\n--\n\n"
    "Accelerated twin of `corvalith.get.Save`.\n\n"
    "`data_json` is a JSON-encoded string (the dict to store).\n"
    "`tier_str` is the tier name (for example \"alloy\").\n"
    "Returns the previous entry dict if one was displaced, else None.");

// As a METH_NOARGS function, py_list_tiers is called with no Python arguments and ignores its
// second parameter.
PyMethodDef py_list_tiers_def = {"py_list_tiers", py_list_tiers, METH_NOARGS,
                                 "py_list_tiers()\n--\n\nAccelerated twin of `corvalith.get.list_tiers`."};

}  // namespace corvalith::facade
