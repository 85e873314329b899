// Entry points of the phase shell exports: binary glTF, PLY and one STL per phase.
#include <optional>
#include <string>

#include "core/export/shell_export.hpp"
#include "pyext/entries.hpp"
#include "pyfacade/binder.hpp"
#include "pyfacade/entries.hpp"
#include "pyfacade/errors.hpp"
#include "pyfacade/interpreter_lock.hpp"
#include "pyfacade/lists.hpp"

namespace corvalith::ext {

namespace {

using facade::Signature;

// The arguments every shell export starts with, and the request they make.
struct ShellArguments {
    std::string name, path;
    sample::Bounds bounds{};
    double voxel_size = 0;
    std::optional<double> scale_m;
    bool merge_faces = true;

    exporting::ShellExport request() const { return {name, path, bounds, voxel_size, scale_m, merge_faces}; }
};

constexpr const char* EXPORT_GLB_PARAMS[] = {"name", "path", "bounds", "voxel_size", "scale_m", "merge_faces"};
constexpr Signature EXPORT_GLB{"export_glb", EXPORT_GLB_PARAMS, 4};

CORVALITH_FASTCALL(export_glb) {
    return facade::guarded([&]() -> PyObject* {
        ShellArguments a;
        if (!facade::parse_arguments(EXPORT_GLB, args, nargs, kwnames, a.name, a.path, a.bounds, a.voxel_size,
                                     a.scale_m, a.merge_faces)) {
            return nullptr;
        }
        const Status written = facade::without_interpreter_lock([&] { return exporting::export_glb(a.request()); });
        if (!written) return facade::raise_export_failure(written.failure());
        return facade::to_python(a.path);
    });
}

// The PLY and per-phase STL entries: the shared arguments, then `binary`.
constexpr const char* BINARY_SHELL_PARAMS[] = {"name", "path", "bounds", "voxel_size", "scale_m", "merge_faces",
                                               "binary"};
constexpr Signature EXPORT_PLY{"export_ply", BINARY_SHELL_PARAMS, 4};
constexpr Signature EXPORT_PHASE_STL{"export_phase_stl", BINARY_SHELL_PARAMS, 4};

template <class Write>
PyObject* binary_shell_export(const Signature<7>& signature, PyObject* const* args, Py_ssize_t nargs,
                              PyObject* kwnames, Write&& write) {
    return facade::guarded([&]() -> PyObject* {
        ShellArguments a;
        bool binary = true;
        if (!facade::parse_arguments(signature, args, nargs, kwnames, a.name, a.path, a.bounds, a.voxel_size,
                                     a.scale_m, a.merge_faces, binary)) {
            return nullptr;
        }
        return write(a, binary);
    });
}

CORVALITH_FASTCALL(export_ply) {
    return binary_shell_export(EXPORT_PLY, args, nargs, kwnames, [](const ShellArguments& a, bool binary) {
        const Status written =
            facade::without_interpreter_lock([&] { return exporting::export_ply(a.request(), binary); });
        return written ? facade::to_python(a.path) : facade::raise_export_failure(written.failure());
    });
}

CORVALITH_FASTCALL(export_phase_stl) {
    return binary_shell_export(EXPORT_PHASE_STL, args, nargs, kwnames, [](const ShellArguments& a, bool binary) {
        const Result<std::vector<std::string>> paths =
            facade::without_interpreter_lock([&] { return exporting::export_phase_stl(a.request(), binary); });
        if (!paths) return facade::raise_export_failure(paths.failure());
        return facade::list_to_python(*paths, [](const std::string& path) { return facade::to_python(path); });
    });
}

}  // namespace

PyMethodDef export_glb_def = facade::fastcall_method("export_glb", export_glb,
    "export_glb(name, path, bounds, voxel_size, scale_m=None, merge_faces=True)\n--\n\n"
    "Writes one closed surface per phase as binary glTF 2.0 (a named node, mesh and material per\n"
    "phase, positions in metres). Returns the path.");

PyMethodDef export_ply_def = facade::fastcall_method("export_ply", export_ply,
    "export_ply(name, path, bounds, voxel_size, scale_m=None, merge_faces=True, binary=True)\n--\n\n"
    "Writes one closed surface per phase as PLY triangles with a per-face phase index. Returns the path.");

PyMethodDef export_phase_stl_def = facade::fastcall_method("export_phase_stl", export_phase_stl,
    "export_phase_stl(name, path, bounds, voxel_size, scale_m=None, merge_faces=True, binary=True)\n--\n\n"
    "Writes one closed surface per phase, each to <stem>.<phase>.stl. Returns the paths.");

}  // namespace corvalith::ext
