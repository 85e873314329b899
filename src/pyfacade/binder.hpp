// Argument binding for fast-call entry points with CPython's own messages, and the typed parse
// that binds, then converts each parameter in order.
#pragma once

#include <cstddef>
#include <span>

#include "pyfacade/convert.hpp"
#include "pyfacade/python.hpp"

namespace corvalith::facade {

// The parameter names of one function, whatever their number; what binding works on.
struct ParameterList {
    const char* function;
    std::span<const char* const> params;
    std::size_t required;
};

// All N parameters are positional-or-keyword; the first `required` have no default. The count is
// part of the type so that parse_arguments can check it against its output variables.
template <std::size_t N>
struct Signature {
    // Only usable in constant expressions when `required` fits: a signature declared constexpr
    // with more required parameters than names does not compile.
    consteval Signature(const char* function, const char* const (&params)[N], std::size_t required)
        : function(function), params(params), required(required) {
        if (required > N) throw "a signature cannot require more parameters than it names";
    }

    const char* function;
    std::span<const char* const, N> params;
    std::size_t required;

    ParameterList list() const { return {function, params, required}; }
};

// Fills slots[i] with the borrowed argument of parameter i, or nullptr when it was not given;
// `slots` holds one element per parameter.
bool bind(const ParameterList& signature, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
          PyObject** slots);

// Re-raises a TypeError or MemoryError from converting parameter `param` as "argument 'P': <message>".
void prefix_type_error(const char* param);

template <class T>
bool convert_param(const char* param, PyObject* object, T& out) {
    if (object == nullptr) return true;  // not given: `out` keeps the default the caller set
    if (convert(object, out)) return true;
    prefix_type_error(param);
    return false;
}

// Binds the arguments, then converts them into `out...` in parameter order; the first failure
// ends it. Parameters that were not given keep the values their variables were initialised with.
template <std::size_t N, class... T>
bool parse_arguments(const Signature<N>& signature, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                     T&... out) {
    static_assert(sizeof...(T) == N, "parse_arguments needs exactly one output variable per parameter");
    PyObject* slots[N] = {};
    if (!bind(signature.list(), args, nargs, kwnames, slots)) return false;
    std::size_t index = 0;
    const auto next = [&](auto& variable) {
        const std::size_t i = index++;
        return convert_param(signature.params[i], slots[i], variable);
    };
    return (next(out) && ...);
}

}  // namespace corvalith::facade
