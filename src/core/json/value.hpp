// The one JSON value type of datasheets and results. Objects keep their members sorted by key,
// byte-wise, and hold each key once; a double that is not finite is stored as null.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvalith::json {

class Value;
struct Member;

using Array = std::vector<Value>;

// Members in ascending byte-wise key order (std::string comparison is byte-wise).
class Object {
public:
    // The special members are defined below, once Member is complete, so that Value's inline
    // members need only their declarations (clang instantiates them eagerly).
    Object();
    Object(const Object&);
    Object(Object&&) noexcept;
    Object& operator=(const Object&);
    Object& operator=(Object&&) noexcept;
    ~Object();

    // Sorts members by key; on a duplicate key the last one given wins.
    static Object from_members(std::vector<Member> members);
    // The same, moving the members out of a range the caller keeps (a parser's stack).
    static Object from_members(std::span<Member> members);

    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    // Inserts, or replaces the value of an existing key; returns the stored value.
    Value& set(std::string key, Value value);

    // Defined below, once Member is complete.
    std::size_t size() const;
    bool empty() const;
    std::vector<Member>::const_iterator begin() const;
    std::vector<Member>::const_iterator end() const;

    friend bool operator==(const Object&, const Object&);

private:
    std::vector<Member>::iterator lower_bound(std::string_view key);
    std::vector<Member>::const_iterator lower_bound(std::string_view key) const;

    std::vector<Member> members_;
};

enum class Kind { Null, Bool, U64, I64, F64, String, Array, Object };

class Value {
public:
    Value() : data_(nullptr) {}
    Value(std::nullptr_t) : data_(nullptr) {}
    Value(bool b) : data_(b) {}
    Value(double d);
    // Non-negative integers are stored as u64, negative ones as i64, as the reader does.
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    Value(I i) {
        if constexpr (std::is_signed_v<I>) {
            if (i < 0) {
                data_ = static_cast<std::int64_t>(i);
                return;
            }
        }
        data_ = static_cast<std::uint64_t>(i);
    }
    Value(std::string s) : data_(std::move(s)) {}
    Value(std::string_view s) : data_(std::string(s)) {}
    Value(const char* s) : data_(std::string(s)) {}
    Value(Array a) : data_(std::move(a)) {}
    Value(Object o) : data_(std::move(o)) {}

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool is_null() const { return kind() == Kind::Null; }
    bool is_bool() const { return kind() == Kind::Bool; }
    bool is_number() const { return kind() == Kind::U64 || kind() == Kind::I64 || kind() == Kind::F64; }
    bool is_string() const { return kind() == Kind::String; }
    bool is_array() const { return kind() == Kind::Array; }
    bool is_object() const { return kind() == Kind::Object; }

    // A number as a double (integers rounded to the nearest double); nothing for other kinds.
    std::optional<double> as_double() const;

    const bool* bool_if() const { return std::get_if<bool>(&data_); }
    const std::uint64_t* u64_if() const { return std::get_if<std::uint64_t>(&data_); }
    const std::int64_t* i64_if() const { return std::get_if<std::int64_t>(&data_); }
    const double* f64_if() const { return std::get_if<double>(&data_); }
    const std::string* string_if() const { return std::get_if<std::string>(&data_); }
    const Array* array_if() const { return std::get_if<Array>(&data_); }
    Array* array_if() { return std::get_if<Array>(&data_); }
    const Object* object_if() const { return std::get_if<Object>(&data_); }
    Object* object_if() { return std::get_if<Object>(&data_); }

    friend bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }

private:
    std::variant<std::nullptr_t, bool, std::uint64_t, std::int64_t, double, std::string, Array, Object> data_;
};

struct Member {
    std::string key;
    Value value;

    friend bool operator==(const Member&, const Member&) = default;
};

inline Object::Object() = default;
inline Object::Object(const Object&) = default;
inline Object::Object(Object&&) noexcept = default;
inline Object& Object::operator=(const Object&) = default;
inline Object& Object::operator=(Object&&) noexcept = default;
inline Object::~Object() = default;
inline std::size_t Object::size() const { return members_.size(); }
inline bool Object::empty() const { return members_.empty(); }
inline std::vector<Member>::const_iterator Object::begin() const { return members_.begin(); }
inline std::vector<Member>::const_iterator Object::end() const { return members_.end(); }

}  // namespace corvalith::json
