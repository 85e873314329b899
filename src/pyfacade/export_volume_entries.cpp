// Entry points of the volume exporters (raw float32 voxels with a JSON sidecar, legacy VTK).
#include "core/export/raw_volume.hpp"
#include "core/export/vtk.hpp"
#include "pyfacade/binder.hpp"
#include "pyfacade/entries.hpp"
#include "pyfacade/errors.hpp"

namespace corvalith::facade {

namespace {

constexpr const char* SDF_RAW_PARAMS[] = {"name", "out_path", "bounds", "voxel_size", "scale_m", "mode"};
constexpr Signature SDF_RAW{"py_export_sdf_raw", SDF_RAW_PARAMS, 4};

CORVALITH_FASTCALL(py_export_sdf_raw) {
    return guarded([&]() -> PyObject* {
        std::string name, out_path;
        sample::Bounds bounds{};
        double voxel_size = 0;
        std::optional<double> scale_m;
        std::string mode = "phase";
        if (!parse_arguments(SDF_RAW, args, nargs, kwnames, name, out_path, bounds, voxel_size, scale_m, mode)) {
            return nullptr;
        }
        const Status written =
            exporting::export_sdf_raw(name, out_path, bounds, voxel_size, scale_m, mode);
        if (!written) return raise_export_failure(written.failure());
        return to_python(out_path);
    });
}

constexpr const char* VTK_PARAMS[] = {"name", "out_path", "bounds", "voxel_size", "properties", "scale_m"};
constexpr Signature VTK{"py_export_vtk_legacy", VTK_PARAMS, 4};

CORVALITH_FASTCALL(py_export_vtk_legacy) {
    return guarded([&]() -> PyObject* {
        std::string name, out_path;
        sample::Bounds bounds{};
        double voxel_size = 0;
        std::optional<std::vector<std::string>> properties;
        std::optional<double> scale_m;
        if (!parse_arguments(VTK, args, nargs, kwnames, name, out_path, bounds, voxel_size, properties, scale_m)) {
            return nullptr;
        }
        const Status written = exporting::export_vtk_legacy(name, out_path, bounds, voxel_size,
                                                            properties.value_or(std::vector<std::string>{}), scale_m);
        if (!written) return raise_export_failure(written.failure());
        return to_python(out_path);
    });
}

}  // namespace

PyMethodDef py_export_sdf_raw_def = fastcall_method("py_export_sdf_raw", py_export_sdf_raw,
    "py_export_sdf_raw(name, out_path, bounds, voxel_size, scale_m=None, mode=\"phase\")\n--\n\n"
    "Write a raw float32 SDF voxel volume + JSON sidecar. Returns output path.");

PyMethodDef py_export_vtk_legacy_def = fastcall_method("py_export_vtk_legacy", py_export_vtk_legacy,
    "py_export_vtk_legacy(name, out_path, bounds, voxel_size, properties=None, scale_m=None)\n--\n\n"
    "Write an ASCII VTK STRUCTURED_POINTS file. Returns output path.");

}  // namespace corvalith::facade
