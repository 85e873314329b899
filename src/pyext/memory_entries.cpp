// available_memory: what the process can still allocate, for the public package's memory checks.
#include "pyext/entries.hpp"
#include "pyext/memory_check.hpp"
#include "pyfacade/errors.hpp"

namespace corvalith::ext {

namespace {

PyObject* available_memory(PyObject*, PyObject*) {
    return facade::guarded([]() -> PyObject* {
        const std::optional<std::uint64_t> bytes = ext::available_memory();
        return bytes ? PyLong_FromUnsignedLongLong(*bytes) : Py_NewRef(Py_None);
    });
}

}  // namespace

PyMethodDef available_memory_def = {
    "available_memory", available_memory, METH_NOARGS,
    "available_memory()\n--\n\n"
    "The bytes this process can still allocate: the least of the system's available memory, the\n"
    "headroom under the address-space limit and under the cgroup's memory limit; None when the\n"
    "system reports none of them.",
};

}  // namespace corvalith::ext
