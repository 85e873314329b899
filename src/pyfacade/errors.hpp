// Failure -> Python exception mapping, InternalFault, and the guard every entry point runs in.
#pragma once

#include <new>
#include <stdexcept>
#include <string_view>

#include "core/common/fault.hpp"
#include "core/common/progress.hpp"
#include "core/common/too_large.hpp"
#include "core/common/result.hpp"
#include "pyfacade/interpreter_lock.hpp"
#include "pyfacade/progress_report.hpp"
#include "pyfacade/python.hpp"

namespace corvalith::facade {

// Raises `type` with the message as its single argument; returns nullptr for `return raise(...)`.
PyObject* raise(PyObject* type, std::string_view message);

// Default class mapping: not found -> KeyError, invalid input and invalid path -> ValueError,
// operating failure -> RuntimeError. Functions that need another class call raise() themselves.
PyObject* raise_failure(const Failure& failure);

// RuntimeError, the class of every export failure, except for a path that cannot name the file
// meant: ValueError, as Python's own open() raises for a NUL in a path.
PyObject* raise_export_failure(const Failure& failure);

// InternalFault (derived from BaseException), created on first need and kept for the process.
PyObject* internal_fault_type();

// Writes the diagnostic line to stderr and raises InternalFault with the message.
PyObject* raise_internal_fault(std::string_view message, const char* file, int line);

// The hook of every call: long engine loops stop when Python has a signal to handle (Ctrl-C),
// with the exception its handler raised (KeyboardInterrupt) pending, and report how far they
// have come to the progress callback, which may stop them the same way by raising. Work that
// runs without the interpreter lock has it retaken here, and only here.
class SignalCheck final : public progress::Hook {
public:
    bool keep_going(std::uint64_t done, std::uint64_t total) override {
        const HeldInterpreterLock held;
        return PyErr_CheckSignals() == 0 && report_progress(done, total);
    }
};

// Runs an entry point's body; nothing but a Python exception ever leaves it.
template <class Body>
PyObject* guarded(Body&& body) noexcept {
    try {
        SignalCheck signals;
        const progress::Scope scope(signals);
        return body();
    } catch (const progress::Interrupted&) {
        return nullptr;  // the signal handler's exception is set
    } catch (const InternalFault& fault) {
        return raise_internal_fault(fault.what(), fault.file(), fault.line());
    } catch (const TooLarge& too_large) {
        return raise(PyExc_MemoryError, too_large.what());
    } catch (const std::bad_alloc&) {
        return PyErr_NoMemory();
    } catch (const std::exception& error) {
        return raise_internal_fault(error.what(), nullptr, 0);
    } catch (...) {
        return raise_internal_fault("", nullptr, 0);
    }
}

}  // namespace corvalith::facade
