// Argument binding for fast-call entry points with CPython's own messages, and the typed parse
// that binds, then converts each parameter in order.
#pragma once

#include <cstddef>
#include <span>

#include "pyfacade/convert.hpp"
#include "pyfacade/python.hpp"

namespace corvalith::facade {

// All parameters are positional-or-keyword; the first `required` have no default.
struct Signature {
    const char* function;
    std::span<const char* const> params;
    std::size_t required;
};

// Fills slots[i] with the borrowed argument of parameter i, or nullptr when it was not given.
bool bind(const Signature& signature, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
          PyObject** slots);

// Re-raises a TypeError or MemoryError from converting parameter `param` as "argument 'P': <message>".
void prefix_type_error(const char* param);

template <class T>
bool convert_param(const Signature& signature, std::size_t index, PyObject* const* slots, T& out) {
    PyObject* object = slots[index];
    if (object == nullptr) return true;  // not given: `out` keeps the default the caller set
    if (convert(object, out)) return true;
    prefix_type_error(signature.params[index]);
    return false;
}

// Binds the arguments, then converts them into `out...` in parameter order; the first failure
// ends it. Parameters that were not given keep the values their variables were initialised with.
template <class... T>
bool parse_arguments(const Signature& signature, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                     T&... out) {
    PyObject* slots[sizeof...(T)] = {};
    if (!bind(signature, args, nargs, kwnames, slots)) return false;
    std::size_t index = 0;
    return (convert_param(signature, index++, slots, out) && ...);
}

}  // namespace corvalith::facade
