// set_progress: the Python function long calls of either module report (done, total) to.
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
        facade::set_progress_callback(callback);
        Py_RETURN_NONE;
    });
}

}  // namespace

PyMethodDef set_progress_def = {
    "set_progress", set_progress, METH_O,
    "set_progress(callback, /)\n--\n\n"
    "Sets the function long calls report their progress to as callback(done, total), at most\n"
    "every few milliseconds; None stops the reports. An exception it raises stops the call.",
};

}  // namespace corvalith::ext
