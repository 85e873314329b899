// Entry point of the alloy candidate search: reads the target dicts, runs optimize_alloy and
// builds the list of candidate dicts.
#include "core/alloy/alloy.hpp"
#include "pyfacade/binder.hpp"
#include "pyfacade/entries.hpp"
#include "pyfacade/errors.hpp"
#include "pyfacade/lists.hpp"
#include "pyfacade/owned.hpp"

namespace corvalith::facade {

namespace {

// One target dict, read while the sequence's iterator still holds the dict alive.
struct TargetDict {
    alloy::AlloyTarget target;
};

// A member that is missing or None gives nothing; -1 only for a failed lookup.
int dict_member(PyObject* dict, const char* key, Owned& out) {
    Owned name{PyUnicode_FromString(key)};
    if (!name) return -1;
    PyObject* value = nullptr;
    const int found = PyDict_GetItemRef(dict, name.get(), &value);
    if (found < 0) return -1;
    out.reset(value);
    if (value == Py_None) out.reset();
    return 0;
}

// Reads a member with the argument conversion of T; a value that does not convert counts as
// missing, its exception swallowed. False only when the lookup itself failed.
template <class T>
bool read_member(PyObject* dict, const char* key, std::optional<T>& out) {
    Owned value;
    if (dict_member(dict, key, value) < 0) return false;
    if (!value) return true;
    T converted{};
    if (convert(value.get(), converted)) out = std::move(converted);
    else PyErr_Clear();
    return true;
}

bool convert(PyObject* object, TargetDict& out) {
    Dict dict;
    if (!facade::convert(object, dict)) return false;
    std::optional<double> weight;
    std::optional<std::string> property;
    alloy::AlloyTarget& target = out.target;
    if (!read_member(dict.object, "min_value", target.min_value) ||
        !read_member(dict.object, "max_value", target.max_value) ||
        !read_member(dict.object, "property", property) || !read_member(dict.object, "weight", weight)) {
        return false;
    }
    target.property = property.value_or(std::string());
    target.weight = weight.value_or(1.0);
    return true;
}

PyObject* pairs_to_dict(const std::vector<std::pair<std::string, double>>& pairs) {
    Owned dict{PyDict_New()};
    if (!dict) return nullptr;
    for (const auto& [name, number] : pairs) {
        Owned key{to_python(name)};
        Owned value{to_python(number)};
        if (!key || !value || PyDict_SetItem(dict.get(), key.get(), value.get()) < 0) return nullptr;
    }
    return dict.release();
}

ResultKey COMPOSITION_KEY{"composition"}, ESTIMATED_PROPERTIES_KEY{"estimated_properties"}, SCORE_KEY{"score"};

PyObject* candidate_to_python(const alloy::AlloyCandidate& candidate) {
    Owned dict{PyDict_New()};
    if (!dict || !set_item(dict.get(), COMPOSITION_KEY, pairs_to_dict(candidate.composition)) ||
        !set_item(dict.get(), ESTIMATED_PROPERTIES_KEY, pairs_to_dict(candidate.estimated_properties)) ||
        !set_item(dict.get(), SCORE_KEY, to_python(candidate.score))) {
        return nullptr;
    }
    return dict.release();
}

constexpr const char* OPTIMIZE_ALLOY_PARAMS[] = {"targets", "base", "alloying_pool", "n_candidates", "top_k", "seed"};
constexpr Signature OPTIMIZE_ALLOY{"py_optimize_alloy", OPTIMIZE_ALLOY_PARAMS, 2};

CORVALITH_FASTCALL(py_optimize_alloy) {
    return guarded([&]() -> PyObject* {
        std::vector<TargetDict> targets;
        std::string base;
        std::optional<std::vector<std::string>> alloying_pool;
        std::uint64_t n_candidates = 1000;
        std::uint64_t top_k = 5;
        std::optional<std::uint64_t> seed;
        if (!parse_arguments(OPTIMIZE_ALLOY, args, nargs, kwnames, targets, base, alloying_pool, n_candidates, top_k,
                             seed)) {
            return nullptr;
        }
        alloy::AlloySearch search;
        for (TargetDict& target : targets) search.targets.push_back(std::move(target.target));
        search.base = std::move(base);
        if (alloying_pool) search.alloying_pool = std::move(*alloying_pool);
        search.n_candidates = n_candidates;
        search.top_k = top_k;
        search.seed = seed;

        Result<std::vector<alloy::AlloyCandidate>> best = alloy::optimize_alloy(search);
        if (!best) return raise_failure(best.failure());
        return list_to_python(*best, candidate_to_python);
    });
}

}  // namespace

PyMethodDef py_optimize_alloy_def = fastcall_method("py_optimize_alloy", py_optimize_alloy,
    "py_optimize_alloy(targets, base, alloying_pool=None, n_candidates=1000, top_k=5, seed=None)\n--\n\n"
    "Accelerated twin of `corvalith.optimize.optimize_alloy`.\n\n"
    "`targets` \u2014 list of dicts with keys: property (str), min_value (float|None),\n"
    " max_value (float|None), weight (float).\n"
    "Returns list of dicts: {composition, estimated_properties, score}.");

}  // namespace corvalith::facade
