// Progress reports from the engine's hook to a Python callback (see progress_report.hpp).
#include "pyfacade/progress_report.hpp"

#include "pyfacade/owned.hpp"

namespace corvalith::facade {

namespace {

// Lives in the shared facade library, so both extension modules see the same one. A plain
// pointer, not an Owned: a static destructor would release it after the interpreter has gone.
PyObject* progress_callback = nullptr;

}  // namespace

void set_progress_callback(PyObject* callback) {
    PyObject* previous = progress_callback;
    progress_callback = callback == nullptr || callback == Py_None ? nullptr : Py_NewRef(callback);
    Py_XDECREF(previous);  // last, as releasing it may run Python code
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
