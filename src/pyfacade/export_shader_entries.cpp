// Entry points of the shader exporters (GLSL returned as text, HLSL written to a file).
#include "core/export/glsl.hpp"
#include "core/export/hlsl.hpp"
#include "pyfacade/binder.hpp"
#include "pyfacade/entries.hpp"
#include "pyfacade/errors.hpp"

namespace corvalith::facade {

namespace {

constexpr const char* GLSL_PARAMS[] = {"name", "include_density", "include_ior", "include_sss", "include_caustic"};
constexpr Signature GLSL{"py_export_glsl", GLSL_PARAMS, 1};

CORVALITH_FASTCALL(py_export_glsl) {
    return guarded([&]() -> PyObject* {
        std::string name;
        exporting::GlslFlags flags;
        // Converted like the other flags, so a non-bool is refused, but it shapes no output.
        bool include_caustic = true;
        if (!parse_arguments(GLSL, args, nargs, kwnames, name, flags.include_density, flags.include_ior,
                             flags.include_sss, include_caustic)) {
            return nullptr;
        }
        Result<std::string> source = exporting::export_glsl(name, flags);
        if (!source) return raise(PyExc_ValueError, source.failure().message);
        return to_python(*source);
    });
}

constexpr const char* HLSL_PARAMS[] = {"name", "out_path", "properties"};
constexpr Signature HLSL{"py_export_hlsl", HLSL_PARAMS, 2};

CORVALITH_FASTCALL(py_export_hlsl) {
    return guarded([&]() -> PyObject* {
        std::string name, out_path;
        exporting::PropertyList properties;
        if (!parse_arguments(HLSL, args, nargs, kwnames, name, out_path, properties)) return nullptr;
        const Status written = exporting::export_hlsl(name, out_path, properties);
        if (!written) return raise_export_failure(written.failure());
        return to_python(out_path);
    });
}

}  // namespace

PyMethodDef py_export_glsl_def = fastcall_method("py_export_glsl", py_export_glsl,
    "py_export_glsl(name, include_density=True, include_ior=True, include_sss=True, include_caustic=True)\n--\n\n"
    "Accelerated twin of `corvalith.export.export_glsl`.\n\n"
    "Returns a GLSL 450+ source string for the named material.");

PyMethodDef py_export_hlsl_def = fastcall_method("py_export_hlsl", py_export_hlsl,
    "py_export_hlsl(name, out_path, properties=None)\n--\n\n"
    "Write an HLSL shader file for the named material. Returns the output path.");

}  // namespace corvalith::facade
