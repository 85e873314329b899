// Start-up data load. The root is <package directory>/data/active, the package being whatever
// `import corvalith` gives (during a normal import, the package that is importing us).
#include "pyfacade/startup.hpp"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "core/registry/loader.hpp"
#include "pyfacade/python.hpp"

namespace corvalith::facade {

namespace {

void warn(const std::string& line) {
    std::fputs((line + "\n").c_str(), stderr);
    std::fflush(stderr);
}

// "corvalith_core: init warning: <qualified type name>: <str(exception)>", then clears it.
void warn_pending_exception() {
    PyObject* exception = PyErr_GetRaisedException();
    std::string text = "corvalith_core: init warning: ";
    PyObject* qualname = PyType_GetQualName(Py_TYPE(exception));
    const char* type_name = qualname == nullptr ? nullptr : PyUnicode_AsUTF8(qualname);
    text += type_name == nullptr ? "<unknown>" : type_name;
    PyErr_Clear();
    text += ": ";
    PyObject* description = PyObject_Str(exception);
    const char* description_text = description == nullptr ? nullptr : PyUnicode_AsUTF8(description);
    text += description_text == nullptr ? "<exception str() failed>" : description_text;
    PyErr_Clear();
    Py_XDECREF(description);
    Py_XDECREF(qualname);
    Py_DECREF(exception);
    warn(text);
}

// The package's __file__ as text, or nothing with a Python exception pending.
std::optional<std::string> package_file() {
    PyObject* name = PyUnicode_FromString("corvalith");
    if (name == nullptr) return std::nullopt;
    PyObject* package = PyImport_Import(name);
    Py_DECREF(name);
    if (package == nullptr) return std::nullopt;
    PyObject* file = PyObject_GetAttrString(package, "__file__");
    Py_DECREF(package);
    if (file == nullptr) return std::nullopt;
    std::optional<std::string> text;
    if (!PyUnicode_Check(file)) {
        PyErr_Format(PyExc_TypeError, "corvalith.__file__ must be a str, not '%T'", file);
    } else if (const char* utf8 = PyUnicode_AsUTF8(file)) {
        text = utf8;
    }
    Py_DECREF(file);
    return text;
}

}  // namespace

void load_startup_data() {
    const std::optional<std::string> file = package_file();
    if (!file) {
        warn_pending_exception();
        return;
    }
    auto data_load_warning = [](const std::string& message) { warn("corvalith_core: data load warning: " + message); };
    try {
        std::filesystem::path package_directory = std::filesystem::path(*file).parent_path();
        if (package_directory.empty()) package_directory = ".";
        const std::string root = (package_directory / "data" / "active").string();
        Status loaded = load_all_tiers(root, data_load_warning);
        if (!loaded) data_load_warning(loaded.failure().message);
    } catch (const std::exception& error) {
        // Out of memory listing the files, say: the module still comes up with what was loaded.
        data_load_warning(std::string("data_loader::load_all_tiers: ") + error.what());
    }
}

}  // namespace corvalith::facade
