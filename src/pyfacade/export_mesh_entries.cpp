// Entry points of the mesh exporters (STL, OBJ with MTL). Every failure of theirs, a missing
// datasheet included, reaches Python as RuntimeError.
#include <array>
#include <optional>
#include <string>

#include "core/export/obj.hpp"
#include "core/export/stl.hpp"
#include "pyfacade/binder.hpp"
#include "pyfacade/entries.hpp"
#include "pyfacade/errors.hpp"
#include "pyfacade/owned.hpp"

namespace corvalith::facade {

namespace {

constexpr const char* EXPORT_STL_PARAMS[] = {"name", "out_path", "bounds", "voxel_size", "scale_m", "binary"};
constexpr Signature EXPORT_STL{"py_export_stl", EXPORT_STL_PARAMS, 4};

CORVALITH_FASTCALL(py_export_stl) {
    return guarded([&]() -> PyObject* {
        std::string name, out_path;
        sample::Bounds bounds{};
        double voxel_size = 0;
        std::optional<double> scale_m;
        bool binary = true;
        if (!parse_arguments(EXPORT_STL, args, nargs, kwnames, name, out_path, bounds, voxel_size, scale_m, binary)) {
            return nullptr;
        }
        const Status written =
            exporting::export_stl(name, out_path, bounds, voxel_size, scale_m, binary);
        if (!written) return raise_export_failure(written.failure());
        return to_python(out_path);
    });
}

constexpr const char* EXPORT_OBJ_PARAMS[] = {"name", "obj_path", "bounds", "voxel_size", "scale_m"};
constexpr Signature EXPORT_OBJ{"py_export_obj", EXPORT_OBJ_PARAMS, 4};

CORVALITH_FASTCALL(py_export_obj) {
    return guarded([&]() -> PyObject* {
        std::string name, obj_path;
        sample::Bounds bounds{};
        double voxel_size = 0;
        std::optional<double> scale_m;
        if (!parse_arguments(EXPORT_OBJ, args, nargs, kwnames, name, obj_path, bounds, voxel_size, scale_m)) {
            return nullptr;
        }
        const Result<exporting::ObjPaths> paths =
            exporting::export_obj(name, obj_path, bounds, voxel_size, scale_m);
        if (!paths) return raise_export_failure(paths.failure());
        const Owned obj{to_python(paths->obj_path)};
        const Owned mtl{obj ? to_python(paths->mtl_path) : nullptr};
        return mtl ? PyTuple_Pack(2, obj.get(), mtl.get()) : nullptr;
    });
}

}  // namespace

PyMethodDef py_export_stl_def = fastcall_method("py_export_stl", py_export_stl,
    "py_export_stl(name, out_path, bounds, voxel_size, scale_m=None, binary=True)\n--\n\n"
    "Write a binary or ASCII STL surface mesh. Returns output path.");

PyMethodDef py_export_obj_def = fastcall_method("py_export_obj", py_export_obj,
    "py_export_obj(name, obj_path, bounds, voxel_size, scale_m=None)\n--\n\n"
    "Write OBJ + MTL files. Returns (obj_path, mtl_path).");

}  // namespace corvalith::facade
