// Module entry: the sub-interpreter guard, the start-up data load, the function table in
// registration order, __all__ and __version__. The module object is kept for the process.
#include <atomic>
#include <cstdint>

#include "pyfacade/entries.hpp"
#include "pyfacade/errors.hpp"
#include "pyfacade/owned.hpp"
#include "pyfacade/startup.hpp"

namespace corvalith::facade {

namespace {

#ifndef CORVALITH_VERSION
#error "the build passes CORVALITH_VERSION, the project's version from pyproject.toml"
#endif
// The version is fixed at build time; __version__ and version_native() both hand out this same
// text, so they cannot differ.
constexpr const char* VERSION = CORVALITH_VERSION;

// Returns a new reference to True, as a METH_NOARGS function must hand back a new reference.
PyObject* is_native_backend(PyObject* /*module*/, PyObject* /*unused*/) { return Py_NewRef(Py_True); }

PyObject* version_native(PyObject* /*module*/, PyObject* /*unused*/) { return PyUnicode_FromString(VERSION); }

}  // namespace

PyMethodDef is_native_backend_def = {
    "is_native_backend", is_native_backend, METH_NOARGS,
    "is_native_backend()\n--\n\n"
    "Sentinel the Python facade probes to confirm that the native backend loaded successfully."};

PyMethodDef version_native_def = {"version_native", version_native, METH_NOARGS,
                                  "version_native()\n--\n\nReturns the version of the native backend."};

namespace {

// Registration order of the module's functions.
PyMethodDef* const FUNCTIONS[] = {
    &py_get_def,
    &py_save_def,
    &py_sample_def,
    &py_data_sheet_def,
    &py_list_tiers_def,
    &py_export_glsl_def,
    &py_kabsch_rmsd_def,
    &py_build_backbone_def,
    &py_build_backbone_from_entry_def,
    &py_ramachandran_region_def,
    &py_optimize_alloy_def,
    &py_export_hlsl_def,
    &py_export_sdf_raw_def,
    &py_export_vtk_legacy_def,
    &py_export_stl_def,
    &py_export_obj_def,
    &py_bake_fourier_def,
    &is_native_backend_def,
    &version_native_def,
};

// Size 0 and no method table or slots: the module keeps no per-module state, and its functions are
// added one by one in run_module_body in FUNCTIONS order.
PyModuleDef MODULE_DEF = {
    PyModuleDef_HEAD_INIT,
    "_corvalith_core",
    "`corvalith._corvalith_core` module entry point.\n"
    "\n"
    "On import the module resolves the `corvalith/data/active/` data path from the\n"
    "installed Python package and eagerly loads all datasheets into the registry\n"
    "`DATA`, which every function of this module then serves.",
    0, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// -1 means no interpreter has imported the module yet; the first import stores its interpreter ID
// here for the life of the process.
std::atomic<std::int64_t> first_interpreter{-1};
PyObject* kept_module = nullptr;

// Appends the name to __all__ (created as an empty list when missing), then sets the attribute.
bool add_public(PyObject* module, PyObject* name, PyObject* value) {
    // A missing __all__ shows up as AttributeError, which alone is cleared and replaced by a fresh
    // empty list; any other error goes back to the caller.
    Owned all{PyObject_GetAttrString(module, "__all__")};
    if (!all) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return false;
        PyErr_Clear();
        all.reset(PyList_New(0));
        if (!all || PyObject_SetAttrString(module, "__all__", all.get()) < 0) return false;
    }
    if (!PyList_Check(all.get())) {
        PyErr_SetString(PyExc_TypeError, "__all__ must be a list");
        return false;
    }
    // The name is appended to __all__ before the attribute is set, and && stops at the first
    // failure, leaving its exception set.
    return PyList_Append(all.get(), name) == 0 && PyObject_SetAttr(module, name, value) == 0;
}

bool register_function(PyObject* module, PyObject* module_name, PyMethodDef* definition) {
    // The module is bound as each function's self, and module_name becomes its __module__.
    const Owned function{PyCMethod_New(definition, module, module_name, nullptr)};
    if (!function) return false;
    // The public name is read back from the new function object, so it is the name given in the
    // PyMethodDef.
    const Owned name{PyObject_GetAttrString(function.get(), "__name__")};
    return name && add_public(module, name.get(), function.get());
}

bool run_module_body(PyObject* module) {
    // Data is loaded before any function is registered; load_startup_data reports problems only as
    // warnings, so a failed load still yields a working module.
    load_startup_data();
    const Owned module_name{PyModule_GetNameObject(module)};
    if (!module_name) return false;
    for (PyMethodDef* definition : FUNCTIONS) {
        if (!register_function(module, module_name.get(), definition)) return false;
    }
    const Owned version{PyUnicode_FromString(VERSION)};
    const Owned version_name{PyUnicode_FromString("__version__")};
    if (!version || !version_name || !add_public(module, version_name.get(), version.get())) return false;
    // Catchable by name; deliberately not part of __all__.
    PyObject* fault = internal_fault_type();
    return fault != nullptr && PyModule_AddObjectRef(module, "InternalFault", fault) == 0;
}

PyObject* initialise() {
    // An ID of -1 means the lookup itself failed, with its exception already set.
    const std::int64_t interpreter = PyInterpreterState_GetID(PyInterpreterState_Get());
    if (interpreter == -1) return nullptr;
    std::int64_t expected = -1;
    // A failed exchange writes the stored ID into expected; the import goes on only if that ID is
    // this interpreter's own, as on a re-import after the module was dropped from sys.modules.
    if (!first_interpreter.compare_exchange_strong(expected, interpreter) && expected != interpreter) {
        PyErr_SetString(PyExc_ImportError,
                        "corvalith._corvalith_core does not support sub-interpreters: it can be imported "
                        "only in the interpreter that imported it first");
        return nullptr;
    }
    // A repeat import in the first interpreter returns the same module object, so data is loaded
    // and functions are registered only once.
    if (kept_module != nullptr) return Py_NewRef(kept_module);

    Owned module{PyModule_Create2(&MODULE_DEF, 1013)};
    if (!module || !run_module_body(module.get())) return nullptr;
    // This extra reference is never released, so the module stays alive for the process even if
    // sys.modules lets go of it.
    kept_module = Py_NewRef(module.get());
    return module.release();
}

}  // namespace

}  // namespace corvalith::facade

PyMODINIT_FUNC PyInit__corvalith_core() {
    return corvalith::facade::guarded([] { return corvalith::facade::initialise(); });
}
