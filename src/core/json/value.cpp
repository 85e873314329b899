// JSON value: the sorted-object operations and number reading.
#include "core/json/value.hpp"

#include <algorithm>
#include <array>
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

Object Object::from_members(std::vector<Member> members) { return from_members(std::span<Member>(members)); }

Object Object::from_members(std::span<Member> members) {
    // The positions are sorted, not the members: a member moves once, into the result. The sort
    // is stable, so duplicates stay in document order and the last of each run is the one kept.
    // Datasheet objects are small, where insertion needs no buffer and beats a merge sort.
    constexpr std::size_t SMALL = 32;
    std::array<std::size_t, SMALL> small_order;
    std::vector<std::size_t> large_order;
    if (members.size() > SMALL) large_order.resize(members.size());
    const std::span<std::size_t> order = members.size() <= SMALL ? std::span(small_order).first(members.size())
                                                                 : std::span(large_order);
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto key_before = [&](std::size_t a, std::size_t b) { return members[a].key < members[b].key; };
    if (members.size() <= SMALL) {
        // Binary insertion: after the equal keys already placed, which keeps the sort stable.
        for (std::size_t placed = 1; placed < order.size(); ++placed) {
            const auto next = order.begin() + static_cast<std::ptrdiff_t>(placed);
            const std::size_t moving = *next;
            const auto place = std::upper_bound(order.begin(), next, moving, key_before);
            std::move_backward(place, next, next + 1);
            *place = moving;
        }
    } else {
        std::stable_sort(order.begin(), order.end(), key_before);
    }
    Object result;
    result.members_.reserve(members.size());
    for (const std::size_t index : order) {
        Member& member = members[index];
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
