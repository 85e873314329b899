// The method definitions of the module's functions, one group per subsystem file.
// module.cpp registers them in the fixed registration order.
#pragma once

#include "pyfacade/python.hpp"

// Signature of a fast-call-with-keywords entry point.
#define CORVALITH_FASTCALL(function) \
    PyObject* function(PyObject* /*module*/, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)

namespace corvalith::facade {

// The method definition of a fast-call-with-keywords entry point. CPython keeps every entry point
// as a PyCFunction and calls it by the flags, hence the cast.
inline PyMethodDef fastcall_method(const char* name, PyCFunctionFastWithKeywords function, const char* doc) {
    return {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function)), METH_FASTCALL | METH_KEYWORDS,
            doc};
}

// get_entries.cpp
extern PyMethodDef py_get_def;
extern PyMethodDef py_save_def;
extern PyMethodDef py_list_tiers_def;
// sample_entries.cpp
extern PyMethodDef py_sample_def;
extern PyMethodDef py_data_sheet_def;
// export_shader_entries.cpp
extern PyMethodDef py_export_glsl_def;
extern PyMethodDef py_export_hlsl_def;
// export_volume_entries.cpp
extern PyMethodDef py_export_sdf_raw_def;
extern PyMethodDef py_export_vtk_legacy_def;
// protein_entries.cpp
extern PyMethodDef py_kabsch_rmsd_def;
extern PyMethodDef py_build_backbone_def;
extern PyMethodDef py_build_backbone_from_entry_def;
extern PyMethodDef py_ramachandran_region_def;
// alloy_entries.cpp
extern PyMethodDef py_optimize_alloy_def;
// export_mesh_entries.cpp
extern PyMethodDef py_export_stl_def;
extern PyMethodDef py_export_obj_def;
// fourier_entries.cpp
extern PyMethodDef py_bake_fourier_def;
// module.cpp
extern PyMethodDef is_native_backend_def;
extern PyMethodDef version_native_def;

}  // namespace corvalith::facade
