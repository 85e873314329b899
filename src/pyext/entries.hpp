// The method definitions of the companion module, one group per file; module.cpp lists them.
#pragma once

#include "pyfacade/python.hpp"

namespace corvalith::ext {

// registry_entries.cpp
extern PyMethodDef entry_names_def;
extern PyMethodDef search_names_def;
extern PyMethodDef load_directory_def;
// grid_entries.cpp
extern PyMethodDef property_grid_def;
extern PyMethodDef phase_grid_def;
// window_entries.cpp
extern PyMethodDef property_grid_window_def;
extern PyMethodDef phase_grid_window_def;
// progress_entries.cpp
extern PyMethodDef set_progress_def;
// rule_entries.cpp
extern PyMethodDef parse_tier_def;
extern PyMethodDef formula_parts_def;
// Adds TIERS (the tier names in tier order) and MAX_FORMULA_COUNT to the module.
bool add_rule_constants(PyObject* module);
// memory_entries.cpp
extern PyMethodDef available_memory_def;
// shell_entries.cpp
extern PyMethodDef export_glb_def;
extern PyMethodDef export_ply_def;
extern PyMethodDef export_phase_stl_def;

}  // namespace corvalith::ext
