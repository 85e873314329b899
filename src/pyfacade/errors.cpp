// Exception mapping and InternalFault.
#include "pyfacade/errors.hpp"

#include <cstdio>
#include <string>

#include "pyfacade/owned.hpp"

namespace corvalith::facade {

PyObject* raise(PyObject* type, std::string_view message) {
    const Owned text{PyUnicode_FromStringAndSize(message.data(), static_cast<Py_ssize_t>(message.size()))};
    if (text) PyErr_SetObject(type, text.get());
    return nullptr;
}

PyObject* raise_failure(const Failure& failure) {
    switch (failure.kind) {
        case FailureKind::NotFound: return raise(PyExc_KeyError, failure.message);
        case FailureKind::InvalidInput:
        case FailureKind::InvalidPath: return raise(PyExc_ValueError, failure.message);
        case FailureKind::OperatingFailure: return raise(PyExc_RuntimeError, failure.message);
    }
    return raise(PyExc_RuntimeError, failure.message);
}

PyObject* raise_export_failure(const Failure& failure) {
    const bool bad_path = failure.kind == FailureKind::InvalidPath;
    return raise(bad_path ? PyExc_ValueError : PyExc_RuntimeError, failure.message);
}

PyObject* internal_fault_type() {
    // Created once, with the interpreter lock held, and kept for the life of the process.
    static PyObject* type = PyErr_NewExceptionWithDoc(
        "corvalith._corvalith_core.InternalFault",
        "Raised when native code called from Python fails internally.\n\n"
        "Like SystemExit it derives from BaseException, not Exception, so that it usually\n"
        "propagates to the top and ends the interpreter instead of being swallowed.",
        PyExc_BaseException, nullptr);
    return type;
}

PyObject* raise_internal_fault(std::string_view message, const char* file, int line) {
    const std::string text = message.empty() ? std::string("native code failed without a message") : std::string(message);
    // Appended piece by piece: chains of std::string operator+ trip a false -Wrestrict in g++ 12.
    std::string diagnostic = "corvalith_core: internal fault";
    if (file != nullptr) {
        diagnostic.append(" at ").append(file).append(":").append(std::to_string(line));
    }
    diagnostic.append(": ").append(text).append("\n");
    std::fputs(diagnostic.c_str(), stderr);
    std::fflush(stderr);
    PyObject* type = internal_fault_type();
    if (type == nullptr) return nullptr;
    return raise(type, text);
}

}  // namespace corvalith::facade
