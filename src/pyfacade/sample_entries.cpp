// Entry points of the sampling functions.
#include "core/sample/lookup.hpp"
#include "pyfacade/binder.hpp"
#include "pyfacade/entries.hpp"
#include "pyfacade/errors.hpp"

namespace corvalith::facade {

namespace {

constexpr const char* DATA_SHEET_PARAMS[] = {"name"};
constexpr Signature DATA_SHEET{"py_data_sheet", DATA_SHEET_PARAMS, 1};

CORVALITH_FASTCALL(py_data_sheet) {
    return guarded([&]() -> PyObject* {
        std::string name;
        if (!parse_arguments(DATA_SHEET, args, nargs, kwnames, name)) return nullptr;
        if (name.empty()) CORVALITH_FAULT("py_data_sheet: name must be non-empty");
        Result<json::Value> entry = sample::lookup_entry(name);
        if (!entry) return raise(PyExc_KeyError, entry.failure().message);
        return json_to_python(*entry);
    });
}

}  // namespace

PyMethodDef py_data_sheet_def = {
    "py_data_sheet", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(py_data_sheet)),
    METH_FASTCALL | METH_KEYWORDS,
    "py_data_sheet(name)\n--\n\n"
    "Accelerated twin of `corvalith.sample.data_sheet`.\n\n"
    "Returns the bulk Properties dict for the named entry."};

}  // namespace corvalith::facade
