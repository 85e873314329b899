// JSON values built straight into Python objects, with exactly what json.loads gives for their
// compact text: objects as dicts in stored (byte-wise) key order, arrays as lists, integers as
// int, doubles as float (the shortest text reads back to the same double), strings decoded from
// UTF-8, true/false/null as the singletons.
#include <array>
#include <string_view>

#include "pyfacade/convert.hpp"
#include "pyfacade/owned.hpp"

namespace corvalith::facade {
namespace {

// Datasheets repeat a few keys many times ("phi", "psi", "residue" in every residue), so the
// key objects of one conversion are shared through a small direct-mapped cache; a str made once
// also keeps its hash for every later insert.
class KeyCache {
public:
    KeyCache() = default;
    KeyCache(const KeyCache&) = delete;
    KeyCache& operator=(const KeyCache&) = delete;
    ~KeyCache() {
        for (Slot& slot : slots_) Py_XDECREF(slot.object);
    }

    // A new reference to a str of `key`, or nullptr with an exception set.
    PyObject* get(std::string_view key) {
        Slot& slot = slots_[slot_of(key)];
        if (slot.object != nullptr && slot.key == key) return Py_NewRef(slot.object);
        PyObject* object = decode(key);
        if (object == nullptr) return nullptr;
        Py_XSETREF(slot.object, Py_NewRef(object));
        slot.key = key;
        return object;
    }

    static PyObject* decode(std::string_view text) {
        return PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr);
    }

private:
    static constexpr std::size_t SLOTS = 64;

    struct Slot {
        std::string_view key;  // points into the value being converted, which outlives the cache
        PyObject* object = nullptr;
    };

    static std::size_t slot_of(std::string_view key) {
        std::size_t hash = key.size();
        for (const char c : key.substr(0, 8)) hash = hash * 31 + static_cast<unsigned char>(c);
        return hash % SLOTS;
    }

    std::array<Slot, SLOTS> slots_{};
};

// The reader allows 127 levels; formulas add a few. Deeper values are refused rather than
// trusted to the C stack.
constexpr int MAX_DEPTH = 1000;

PyObject* convert_value(const json::Value& value, KeyCache& keys, int depth);

PyObject* convert_array(const json::Array& array, KeyCache& keys, int depth) {
    Owned list{PyList_New(static_cast<Py_ssize_t>(array.size()))};
    if (!list) return nullptr;
    Py_ssize_t index = 0;
    for (const json::Value& element : array) {
        PyObject* item = convert_value(element, keys, depth);
        if (item == nullptr) return nullptr;
        PyList_SET_ITEM(list.get(), index++, item);
    }
    return list.release();
}

PyObject* convert_object(const json::Object& object, KeyCache& keys, int depth) {
    Owned dict{PyDict_New()};
    if (!dict) return nullptr;
    for (const json::Member& member : object) {
        const Owned key{keys.get(member.key)};
        const Owned item{key ? convert_value(member.value, keys, depth) : nullptr};
        if (!item || PyDict_SetItem(dict.get(), key.get(), item.get()) != 0) return nullptr;
    }
    return dict.release();
}

PyObject* convert_value(const json::Value& value, KeyCache& keys, int depth) {
    switch (value.kind()) {
        case json::Kind::Null: return Py_NewRef(Py_None);
        case json::Kind::Bool: return Py_NewRef(*value.bool_if() ? Py_True : Py_False);
        case json::Kind::U64: return PyLong_FromUnsignedLongLong(*value.u64_if());
        case json::Kind::I64: return PyLong_FromLongLong(*value.i64_if());
        case json::Kind::F64: return PyFloat_FromDouble(*value.f64_if());
        case json::Kind::String: return KeyCache::decode(*value.string_if());
        case json::Kind::Array:
        case json::Kind::Object:
            if (depth == MAX_DEPTH) {
                PyErr_SetString(PyExc_RecursionError, "maximum recursion depth exceeded while converting a JSON value");
                return nullptr;
            }
            return value.is_array() ? convert_array(*value.array_if(), keys, depth + 1)
                                    : convert_object(*value.object_if(), keys, depth + 1);
    }
    return nullptr;
}

}  // namespace

PyObject* json_to_python(const json::Value& value) {
    KeyCache keys;
    return convert_value(value, keys, 0);
}

}  // namespace corvalith::facade
