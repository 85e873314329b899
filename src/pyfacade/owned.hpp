// The one owner of Python references in the facade: holds a strong reference and releases it
// on every way out of a scope, so early returns on failure cannot leak.
#pragma once

#include <utility>

#include "pyfacade/python.hpp"

namespace corvalith::facade {

class Owned {
public:
    Owned() noexcept = default;
    // Takes over a new reference, as CPython's constructors hand out; nullptr stays empty.
    explicit Owned(PyObject* object) noexcept : object_(object) {}
    // Shares a borrowed reference by taking one of its own.
    static Owned borrow(PyObject* object) noexcept { return Owned(Py_XNewRef(object)); }

    Owned(Owned&& other) noexcept : object_(other.release()) {}
    Owned& operator=(Owned&& other) noexcept {
        reset(other.release());
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { Py_XDECREF(object_); }

    PyObject* get() const noexcept { return object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }

    // Hands the reference to the caller, typically as an entry point's return value.
    PyObject* release() noexcept { return std::exchange(object_, nullptr); }

    // Replaces the held reference; the old one is dropped after the new one is in place, so a
    // destructor that runs Python code never sees this owner half-updated.
    void reset(PyObject* object = nullptr) noexcept {
        PyObject* old = std::exchange(object_, object);
        Py_XDECREF(old);
    }

private:
    PyObject* object_ = nullptr;
};

}  // namespace corvalith::facade
