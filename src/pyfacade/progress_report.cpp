// Progress reports from the engine's hook to a Python callback (see progress_report.hpp).
#include "pyfacade/progress_report.hpp"

#include "pyfacade/owned.hpp"

namespace corvalith::facade {

namespace {

// Lives in the shared facade library, so both extension modules see the same slot. A plain
// pointer, not an Owned: a thread-exit destructor would release it without the interpreter lock.
// Callers set it for the length of one call and put the previous one back, so none is left set.
thread_local PyObject* progress_callback = nullptr;

}  // namespace

PyObject* exchange_progress_callback(PyObject* callback) {
    PyObject* previous = progress_callback;
    progress_callback = callback == nullptr || callback == Py_None ? nullptr : Py_NewRef(callback);
    return previous;
}

bool report_progress(std::uint64_t done, std::uint64_t total) {
    if (progress_callback == nullptr || total == 0) return true;
    // The callback may clear or replace itself while it runs.
    const Owned callback = Owned::borrow(progress_callback);
    const Owned result(PyObject_CallFunction(callback.get(), "KK", static_cast<unsigned long long>(done),
                                             static_cast<unsigned long long>(total)));
    return static_cast<bool>(result);
}

}  // namespace corvalith::facade
