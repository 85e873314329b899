// Outcome of an engine operation: a value, or a failure of one class with one message.
// Broken invariants are not failures: they throw InternalFault (see fault.hpp).
#pragma once

#include <string>
#include <utility>
#include <variant>

#include "core/common/fault.hpp"

namespace corvalith {

enum class FailureKind {
    NotFound,          // an entry or name that does not exist
    InvalidInput,      // malformed or out-of-range arguments
    OperatingFailure,  // the operating system refused (files and the like)
    InvalidPath,       // a path that cannot name the file meant (a NUL in it, a device where a folder is needed)
};

struct Failure {
    FailureKind kind;
    std::string message;
};

inline Failure not_found(std::string message) { return {FailureKind::NotFound, std::move(message)}; }
inline Failure invalid_input(std::string message) { return {FailureKind::InvalidInput, std::move(message)}; }
inline Failure operating_failure(std::string message) {
    return {FailureKind::OperatingFailure, std::move(message)};
}
inline Failure invalid_path(std::string message) { return {FailureKind::InvalidPath, std::move(message)}; }

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Reading the value of a failure is a broken invariant of the caller: it becomes an internal
    // fault that still tells what failed.
    T& value() & {
        check_value();
        return std::get<0>(state_);
    }
    const T& value() const& {
        check_value();
        return std::get<0>(state_);
    }
    T&& value() && {
        check_value();
        return std::get<0>(std::move(state_));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Failure& failure() const& {
        check_failure();
        return std::get<1>(state_);
    }
    Failure&& failure() && {
        check_failure();
        return std::get<1>(std::move(state_));
    }

private:
    void check_value() const {
        if (!ok()) CORVALITH_FAULT("value of a failed result: " + std::get<1>(state_).message);
    }
    void check_failure() const {
        if (ok()) CORVALITH_FAULT("failure of a successful result");
    }

    std::variant<T, Failure> state_;
};

// For operations that succeed with nothing to hand back.
struct Done {};
using Status = Result<Done>;

}  // namespace corvalith
