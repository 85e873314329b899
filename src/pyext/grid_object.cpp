// The Grid type: a flat engine grid kept alive by a Python object and exported as a writable,
// C-contiguous three-dimensional buffer of float64 ("d") or uint32 ("I") items.
#include "pyext/grid_object.hpp"

#include <memory>
#include <new>
#include <string>
#include <variant>

#include "pyfacade/convert.hpp"
#include "pyfacade/lists.hpp"
#include "pyfacade/owned.hpp"

namespace corvalith::ext {

namespace {

using Storage = std::variant<std::vector<double>, std::vector<std::int32_t>>;

struct GridObject {
    PyObject_HEAD
    Storage* storage;  // owned; the vector is never resized while the object lives
    Py_ssize_t shape[3];
    Py_ssize_t strides[3];
    Py_ssize_t itemsize;
    char* format;  // a literal; the buffer protocol wants it non-const
};

PyTypeObject* grid_type = nullptr;

void grid_dealloc(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    delete reinterpret_cast<GridObject*>(self)->storage;
    type->tp_free(self);
    Py_DECREF(type);  // instances of heap types hold a reference to their type
}

int grid_getbuffer(PyObject* self, Py_buffer* view, int flags) {
    auto* grid = reinterpret_cast<GridObject*>(self);
    void* data = std::visit([](auto& values) -> void* { return values.data(); }, *grid->storage);
    const Py_ssize_t bytes = grid->shape[0] * grid->shape[1] * grid->shape[2] * grid->itemsize;
    // A consumer that does not ask for a shape gets the plain bytes, as the protocol requires.
    if ((flags & PyBUF_ND) != PyBUF_ND) return PyBuffer_FillInfo(view, self, data, bytes, 0, flags);
    view->buf = data;
    view->obj = Py_NewRef(self);
    view->len = bytes;
    view->readonly = 0;
    view->itemsize = grid->itemsize;
    view->format = (flags & PyBUF_FORMAT) == PyBUF_FORMAT ? grid->format : nullptr;
    view->ndim = 3;
    view->shape = grid->shape;
    view->strides = (flags & PyBUF_STRIDES) == PyBUF_STRIDES ? grid->strides : nullptr;
    view->suboffsets = nullptr;
    view->internal = nullptr;
    return 0;
}

PyType_Slot GRID_SLOTS[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(grid_dealloc)},
    {Py_bf_getbuffer, reinterpret_cast<void*>(grid_getbuffer)},
    {Py_tp_doc, const_cast<char*>(
                    "A voxel grid held by the native module, read through the buffer protocol:\n"
                    "numpy.asarray(grid) is a C-contiguous (nx, ny, nz) array sharing its memory,\n"
                    "whose element [i, j, k] is the voxel at x index i, y index j and z index k.")},
    {0, nullptr},
};

PyType_Spec GRID_SPEC = {
    "corvalith._corvalith_ext.Grid",
    sizeof(GridObject),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION,
    GRID_SLOTS,
};

PyObject* new_grid(std::unique_ptr<Storage> storage, const sample::GridDims& dims, Py_ssize_t itemsize,
                   const char* format) {
    auto* grid = PyObject_New(GridObject, grid_type);
    if (grid == nullptr) return nullptr;
    grid->storage = storage.release();
    // The engine checked that the grid fits in memory, so each count fits a Py_ssize_t.
    grid->shape[0] = static_cast<Py_ssize_t>(dims.nx);
    grid->shape[1] = static_cast<Py_ssize_t>(dims.ny);
    grid->shape[2] = static_cast<Py_ssize_t>(dims.nz);
    grid->strides[2] = itemsize;
    grid->strides[1] = grid->strides[2] * grid->shape[2];
    grid->strides[0] = grid->strides[1] * grid->shape[1];
    grid->itemsize = itemsize;
    grid->format = const_cast<char*>(format);
    return reinterpret_cast<PyObject*>(grid);
}

}  // namespace

bool add_grid_type(PyObject* module) {
    if (grid_type == nullptr) {
        grid_type = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&GRID_SPEC));
        if (grid_type == nullptr) return false;
    }
    return PyModule_AddObjectRef(module, "Grid", reinterpret_cast<PyObject*>(grid_type)) == 0;
}

PyObject* grid_object(std::vector<double>&& values, const sample::GridDims& dims) {
    return new_grid(std::make_unique<Storage>(std::move(values)), dims, sizeof(double), "d");
}

PyObject* grid_object(std::vector<std::int32_t>&& indices, const sample::GridDims& dims) {
    static_assert(sizeof(std::int32_t) == sizeof(unsigned int));
    return new_grid(std::make_unique<Storage>(std::move(indices)), dims, sizeof(std::int32_t), "I");
}

PyObject* phase_map_object(sample::PhaseMap&& map) {
    const facade::Owned phases{
        facade::list_to_python(map.phases, [](const std::string& phase) { return facade::to_python(phase); })};
    if (!phases) return nullptr;
    const facade::Owned grid{grid_object(std::move(map.grid), map.dims)};
    return grid ? PyTuple_Pack(2, grid.get(), phases.get()) : nullptr;
}

}  // namespace corvalith::ext
