// Entry points over the registry: listing and searching names, loading a user data folder.
#include <optional>
#include <string>
#include <vector>

#include "core/registry/loader.hpp"
#include "core/registry/registry.hpp"
#include "pyfacade/binder.hpp"
#include "pyfacade/entries.hpp"
#include "pyfacade/errors.hpp"
#include "pyfacade/interpreter_lock.hpp"
#include "pyfacade/lists.hpp"
#include "pyfacade/owned.hpp"
#include "pyext/entries.hpp"

namespace corvalith::ext {

// A file-system path given as str, bytes or os.PathLike, kept as the file system's bytes, so
// that names that are not UTF-8 (os.fsdecode's surrogate escapes) still reach the right file.
struct FsPath {
    std::string bytes;
};

// Found by argument-dependent lookup from the facade's parameter conversion.
bool convert(PyObject* object, FsPath& out) {
    PyObject* converted = nullptr;
    if (!PyUnicode_FSConverter(object, &converted)) return false;
    const facade::Owned encoded{converted};
    out.bytes.assign(PyBytes_AS_STRING(encoded.get()), static_cast<std::size_t>(PyBytes_GET_SIZE(encoded.get())));
    return true;
}

namespace {

using facade::list_to_python;
using facade::Owned;
using facade::Signature;

PyObject* fs_text(const std::string& bytes) {
    return PyUnicode_DecodeFSDefaultAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size()));
}

// Raises `type` with a message whose bytes that are not UTF-8 (a path's) show as U+FFFD.
PyObject* raise_lossy(PyObject* type, const std::string& message) {
    const Owned text{PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "replace")};
    if (text) PyErr_SetObject(type, text.get());
    return nullptr;
}

// A tier argument: absent means every tier; otherwise read leniently, as py_save reads it.
bool parse_scope(const std::optional<std::string>& text, std::optional<Tier>& scope) {
    if (!text) return true;
    scope = parse_tier(*text);
    if (!scope) facade::raise(PyExc_ValueError, "unknown tier: " + *text);
    return scope.has_value();
}

PyObject* string_list(const std::vector<std::string>& items) {
    return list_to_python(items, [](const std::string& item) { return facade::to_python(item); });
}

constexpr const char* ENTRY_NAMES_PARAMS[] = {"tier"};
constexpr Signature ENTRY_NAMES{"entry_names", ENTRY_NAMES_PARAMS, 0};

CORVALITH_FASTCALL(entry_names) {
    return facade::guarded([&]() -> PyObject* {
        std::optional<std::string> tier;
        std::optional<Tier> scope;
        if (!facade::parse_arguments(ENTRY_NAMES, args, nargs, kwnames, tier) || !parse_scope(tier, scope)) {
            return nullptr;
        }
        return string_list(DATA().entry_names(scope));
    });
}

constexpr const char* SEARCH_NAMES_PARAMS[] = {"text", "tier"};
constexpr Signature SEARCH_NAMES{"search_names", SEARCH_NAMES_PARAMS, 1};

CORVALITH_FASTCALL(search_names) {
    return facade::guarded([&]() -> PyObject* {
        std::string text;
        std::optional<std::string> tier;
        std::optional<Tier> scope;
        if (!facade::parse_arguments(SEARCH_NAMES, args, nargs, kwnames, text, tier) || !parse_scope(tier, scope)) {
            return nullptr;
        }
        return string_list(DATA().search_names(text, scope));
    });
}

// (tier, name, replaced) per entry loaded.
PyObject* loaded_list(const std::vector<LoadedEntry>& loaded) {
    return list_to_python(loaded, [](const LoadedEntry& entry) {
        const std::string_view tier = tier_name(entry.tier);
        return Py_BuildValue("(s#s#O)", tier.data(), static_cast<Py_ssize_t>(tier.size()), entry.name.data(),
                             static_cast<Py_ssize_t>(entry.name.size()), entry.replaced ? Py_True : Py_False);
    });
}

// (path, reason) per file skipped.
PyObject* skipped_list(const std::vector<SkippedFile>& skipped) {
    return list_to_python(skipped, [](const SkippedFile& file) -> PyObject* {
        const Owned path{fs_text(file.path)};
        const Owned reason{path ? facade::to_python(file.reason) : nullptr};
        return reason ? PyTuple_Pack(2, path.get(), reason.get()) : nullptr;
    });
}

constexpr const char* LOAD_DIRECTORY_PARAMS[] = {"root"};
constexpr Signature LOAD_DIRECTORY{"load_directory", LOAD_DIRECTORY_PARAMS, 1};

CORVALITH_FASTCALL(load_directory) {
    return facade::guarded([&]() -> PyObject* {
        FsPath root;
        if (!facade::parse_arguments(LOAD_DIRECTORY, args, nargs, kwnames, root)) return nullptr;
        const Result<LoadReport> report =
            facade::without_interpreter_lock([&] { return corvalith::load_directory(root.bytes); });
        if (!report) {
            const Failure& failure = report.failure();
            return raise_lossy(failure.kind == FailureKind::NotFound ? PyExc_FileNotFoundError : PyExc_NotADirectoryError,
                               failure.message);
        }
        Owned result{PyDict_New()};
        const bool filled = result && facade::set_item(result.get(), "loaded", loaded_list(report->loaded)) &&
                            facade::set_item(result.get(), "skipped", skipped_list(report->skipped));
        return filled ? result.release() : nullptr;
    });
}

}  // namespace

PyMethodDef entry_names_def = facade::fastcall_method("entry_names", entry_names,
    "entry_names(tier=None)\n--\n\n"
    "The names of the entries of one tier, or of every tier when `tier` is None, sorted and each\n"
    "listed once; entries saved during the process included. `tier` is read as py_save reads it\n"
    "(\"alloys\" names alloy); a text naming no tier raises ValueError.");

PyMethodDef search_names_def = facade::fastcall_method("search_names", search_names,
    "search_names(text, tier=None)\n--\n\n"
    "The names of the entries whose name, symbol or one of whose aliases contains `text`, case\n"
    "ignored, sorted and each listed once; in one tier, or in every tier when `tier` is None.");

PyMethodDef load_directory_def = facade::fastcall_method("load_directory", load_directory,
    "load_directory(root)\n--\n\n"
    "Loads a folder laid out like the bundled data (<root>/<tier>/<name>.json) into the registry,\n"
    "by the start-up rules and in parallel, replacing entries of the same name and tier.\n"
    "Returns {\"loaded\": [(tier, name, replaced), ...], \"skipped\": [(path, reason), ...]}.\n"
    "A missing root raises FileNotFoundError, one that is not a folder NotADirectoryError.");

}  // namespace corvalith::ext
