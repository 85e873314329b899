// JSON value: the sorted-object operations and number reading.
#include "core/json/value.hpp"

#include <algorithm>
#include <cmath>

namespace corvalith::json {

namespace {

bool key_less(const Member& m, std::string_view key) { return std::string_view(m.key) < key; }

}  // namespace

Value::Value(double d) {
    if (std::isfinite(d)) {
        data_ = d;
    } else {
        data_ = nullptr;
    }
}

std::optional<double> Value::as_double() const {
    switch (kind()) {
        case Kind::U64: return static_cast<double>(std::get<std::uint64_t>(data_));
        case Kind::I64: return static_cast<double>(std::get<std::int64_t>(data_));
        case Kind::F64: return std::get<double>(data_);
        default: return std::nullopt;
    }
}

Object Object::from_members(std::vector<Member> members) {
    // A stable sort keeps duplicates in document order, so the last of each run is the one kept.
    std::stable_sort(members.begin(), members.end(),
                     [](const Member& a, const Member& b) { return a.key < b.key; });
    Object result;
    result.members_.reserve(members.size());
    for (auto& member : members) {
        if (!result.members_.empty() && result.members_.back().key == member.key) {
            result.members_.back().value = std::move(member.value);
        } else {
            result.members_.push_back(std::move(member));
        }
    }
    return result;
}

std::vector<Member>::iterator Object::lower_bound(std::string_view key) {
    return std::lower_bound(members_.begin(), members_.end(), key, key_less);
}

std::vector<Member>::const_iterator Object::lower_bound(std::string_view key) const {
    return std::lower_bound(members_.begin(), members_.end(), key, key_less);
}

const Value* Object::find(std::string_view key) const {
    auto it = lower_bound(key);
    return it != members_.end() && it->key == key ? &it->value : nullptr;
}

Value* Object::find(std::string_view key) {
    auto it = lower_bound(key);
    return it != members_.end() && it->key == key ? &it->value : nullptr;
}

Value& Object::set(std::string key, Value value) {
    auto it = lower_bound(key);
    if (it != members_.end() && it->key == key) {
        it->value = std::move(value);
        return it->value;
    }
    return members_.insert(it, Member{std::move(key), std::move(value)})->value;
}

bool operator==(const Object& a, const Object& b) { return a.members_ == b.members_; }

}  // namespace corvalith::json
