// set_progress: the Python function long calls of either module, on the calling thread, report
// (done, total) to.
#include "pyext/entries.hpp"
#include "pyfacade/errors.hpp"
#include "pyfacade/progress_report.hpp"

namespace corvalith::ext {

namespace {

PyObject* set_progress(PyObject*, PyObject* callback) {
    return facade::guarded([callback]() -> PyObject* {
        if (callback != Py_None && PyCallable_Check(callback) == 0) {
            return facade::raise(PyExc_TypeError, "callback must be callable or None");
        }
        PyObject* previous = facade::exchange_progress_callback(callback);
        return previous != nullptr ? previous : Py_NewRef(Py_None);
    });
}

}  // namespace

PyMethodDef set_progress_def = {
    "set_progress", set_progress, METH_O,
    "set_progress(callback, /)\n--\n\n"
    "Sets the function long calls made on the calling thread report their progress to as\n"
    "callback(done, total), at most every few milliseconds of work; None stops the reports. An\n"
    "exception it raises stops the call. Returns the function it replaces (or None), so that a\n"
    "caller can put it back; calls on other threads never report to it.",
};

}  // namespace corvalith::ext
