// Start-up data load. The root is <package directory>/data/active, the package being whatever
// `import corvalith` gives (during a normal import, the package that is importing us).
#include "pyfacade/startup.hpp"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "core/common/platform.hpp"
#include "core/registry/loader.hpp"
#include "pyfacade/owned.hpp"

namespace corvalith::facade {

namespace {

void warn(const std::string& line) {
    std::fputs((line + "\n").c_str(), stderr);
    std::fflush(stderr);
}

// "corvalith_core: init warning: <qualified type name>: <str(exception)>", then clears it.
void warn_pending_exception() {
    const Owned exception{PyErr_GetRaisedException()};
    std::string text = "corvalith_core: init warning: ";
    const Owned qualname{PyType_GetQualName(Py_TYPE(exception.get()))};
    const char* type_name = qualname ? PyUnicode_AsUTF8(qualname.get()) : nullptr;
    text += type_name == nullptr ? "<unknown>" : type_name;
    PyErr_Clear();
    text += ": ";
    const Owned description{PyObject_Str(exception.get())};
    const char* description_text = description ? PyUnicode_AsUTF8(description.get()) : nullptr;
    text += description_text == nullptr ? "<exception str() failed>" : description_text;
    PyErr_Clear();
    warn(text);
}

// The package's __file__ as text, or nothing with a Python exception pending.
std::optional<std::string> package_file() {
    const Owned package{PyImport_ImportModule("corvalith")};
    if (!package) return std::nullopt;
    const Owned file{PyObject_GetAttrString(package.get(), "__file__")};
    if (!file) return std::nullopt;
    if (!PyUnicode_Check(file.get())) {
        PyErr_Format(PyExc_TypeError, "corvalith.__file__ must be a str, not '%T'", file.get());
        return std::nullopt;
    }
    const char* utf8 = PyUnicode_AsUTF8(file.get());
    if (utf8 == nullptr) return std::nullopt;
    return std::string(utf8);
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
        std::filesystem::path package_directory = platform::path_from_utf8(*file).parent_path();
        if (package_directory.empty()) package_directory = ".";
        const std::string root = platform::path_to_utf8(package_directory / "data" / "active");
        Status loaded = load_all_tiers(root, data_load_warning);
        if (!loaded) data_load_warning(loaded.failure().message);
    } catch (const std::exception& error) {
        // Out of memory listing the files, say: the module still comes up with what was loaded.
        data_load_warning(std::string("data_loader::load_all_tiers: ") + error.what());
    }
}

}  // namespace corvalith::facade
