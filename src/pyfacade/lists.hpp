// Python lists built from C++ ranges, one element conversion per item.
#pragma once

#include <iterator>

#include "pyfacade/owned.hpp"

namespace corvalith::facade {

// `convert_item` returns a new reference, or nullptr with an exception set, which ends the list.
template <class Items, class Convert>
PyObject* list_to_python(const Items& items, Convert&& convert_item) {
    Owned list{PyList_New(static_cast<Py_ssize_t>(std::size(items)))};
    if (!list) return nullptr;
    Py_ssize_t index = 0;
    for (const auto& item : items) {
        PyObject* element = convert_item(item);
        if (element == nullptr) return nullptr;  // the unfilled slots are empty, which a list may drop
        PyList_SET_ITEM(list.get(), index++, element);
    }
    return list.release();
}

}  // namespace corvalith::facade
