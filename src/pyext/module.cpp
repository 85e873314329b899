// Entry of the companion module. It works on the engine and registry of corvalith._corvalith_core
// (one shared engine library in the process, see docs/architecture.md), so it imports that module
// first: whichever of the two is imported first, the bundled data are loaded once, before either
// serves a call.
#include <algorithm>
#include <iterator>

#include "pyext/entries.hpp"
#include "pyext/grid_object.hpp"
#include "pyfacade/errors.hpp"

namespace corvalith::ext {

namespace {

// The definitions live in other files, whose static initialisation may come after this one's,
// so the table CPython keeps is filled at import time.
PyMethodDef* const FUNCTIONS[] = {
    &entry_names_def, &search_names_def, &load_directory_def, &property_grid_def, &phase_grid_def,
    &set_progress_def, &available_memory_def, &parse_tier_def, &formula_parts_def,
    &property_grid_window_def, &phase_grid_window_def,
    &export_glb_def, &export_ply_def, &export_phase_stl_def,
};
PyMethodDef METHODS[std::size(FUNCTIONS) + 1] = {};

PyModuleDef MODULE_DEF = {
    PyModuleDef_HEAD_INIT,
    "_corvalith_ext",
    "Native companion of `corvalith._corvalith_core`, serving the same registry: entry listing and\n"
    "search, loading user data folders, voxel grids as arrays (the Grid buffer type), and the rules\n"
    "arguments are checked by (TIERS, parse_tier, formula_parts, MAX_FORMULA_COUNT).",
    0, nullptr, nullptr, nullptr, nullptr, nullptr,
};

PyObject* kept_module = nullptr;

PyObject* initialise() {
    PyObject* core = PyImport_ImportModule("corvalith._corvalith_core");
    if (core == nullptr) return nullptr;
    Py_DECREF(core);
    if (kept_module != nullptr) return Py_NewRef(kept_module);

    PyObject* module = PyModule_Create(&MODULE_DEF);
    if (module == nullptr) return nullptr;
    std::transform(std::begin(FUNCTIONS), std::end(FUNCTIONS), METHODS, [](PyMethodDef* def) { return *def; });
    if (PyModule_AddFunctions(module, METHODS) < 0 || !add_grid_type(module) || !add_rule_constants(module)) {
        Py_DECREF(module);
        return nullptr;
    }
    kept_module = Py_NewRef(module);
    return module;
}

}  // namespace

}  // namespace corvalith::ext

PyMODINIT_FUNC PyInit__corvalith_ext() {
    return corvalith::facade::guarded([] { return corvalith::ext::initialise(); });
}
