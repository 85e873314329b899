// Binding of fast-call arguments to parameters, with CPython's own wording for every mistake.
#include "pyfacade/binder.hpp"

#include <string>
#include <vector>

#include "pyfacade/owned.hpp"

namespace corvalith::facade {

namespace {

PyObject* type_error(const std::string& message) {
    PyErr_SetString(PyExc_TypeError, message.c_str());
    return nullptr;
}

// Built with append: "literal" + std::string trips a false -Wrestrict in g++ 12.
std::string quoted(const char* name) {
    std::string text = "'";
    text.append(name).append("'");
    return text;
}

bool too_many_positional(const ParameterList& signature, Py_ssize_t given) {
    const std::size_t count = signature.params.size();
    std::string message = std::string(signature.function) + "() takes ";
    if (signature.required == count) {
        message += std::to_string(count);
    } else {
        message += "from " + std::to_string(signature.required) + " to " + std::to_string(count);
    }
    message += " positional arguments but " + std::to_string(given) + (given == 1 ? " was" : " were") + " given";
    type_error(message);
    return false;
}

std::ptrdiff_t parameter_index(const ParameterList& signature, PyObject* keyword) {
    for (std::size_t i = 0; i < signature.params.size(); ++i) {
        if (PyUnicode_EqualToUTF8(keyword, signature.params[i])) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

bool missing_required(const ParameterList& signature, PyObject* const* slots) {
    std::vector<std::string> missing;
    for (std::size_t i = 0; i < signature.required; ++i) {
        if (slots[i] == nullptr) missing.push_back(quoted(signature.params[i]));
    }
    if (missing.empty()) return true;
    std::string list;
    for (std::size_t i = 0; i < missing.size(); ++i) {
        if (i > 0) list += missing.size() == 2 ? " and " : (i + 1 == missing.size() ? ", and " : ", ");
        list += missing[i];
    }
    type_error(std::string(signature.function) + "() missing " + std::to_string(missing.size()) +
               " required positional argument" + (missing.size() == 1 ? "" : "s") + ": " + list);
    return false;
}

}  // namespace

bool bind(const ParameterList& signature, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
          PyObject** slots) {
    const Py_ssize_t positional = PyVectorcall_NARGS(nargs);
    if (static_cast<std::size_t>(positional) > signature.params.size()) {
        return too_many_positional(signature, positional);
    }
    for (Py_ssize_t i = 0; i < positional; ++i) slots[i] = args[i];

    const Py_ssize_t keywords = kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames);
    for (Py_ssize_t k = 0; k < keywords; ++k) {
        PyObject* keyword = PyTuple_GET_ITEM(kwnames, k);
        const std::ptrdiff_t index = parameter_index(signature, keyword);
        if (index < 0) {
            PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'", signature.function, keyword);
            return false;
        }
        if (slots[index] != nullptr) {
            PyErr_Format(PyExc_TypeError, "%s() got multiple values for argument '%U'", signature.function, keyword);
            return false;
        }
        slots[index] = args[positional + k];
    }
    return missing_required(signature, slots);
}

void prefix_type_error(const char* param) {
    // A sequence too long to hold names its parameter too; other exceptions pass through unchanged.
    PyObject* type = PyErr_ExceptionMatches(PyExc_TypeError)     ? PyExc_TypeError
                     : PyErr_ExceptionMatches(PyExc_MemoryError) ? PyExc_MemoryError
                                                                 : nullptr;
    if (type == nullptr) return;
    const Owned original{PyErr_GetRaisedException()};
    const Owned text{PyObject_Str(original.get())};
    if (!text) return;
    PyErr_Format(type, "argument '%s': %U", param, text.get());
}

}  // namespace corvalith::facade
