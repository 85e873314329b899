// Assertions shared by the engine's tests: an internal fault with its exact message, and a
// failed result with its exact class and message.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/common/fault.hpp"
#include "core/common/result.hpp"

namespace corvalith::test_support {

inline const char* kind_name(FailureKind kind) {
    switch (kind) {
        case FailureKind::NotFound: return "not found";
        case FailureKind::InvalidInput: return "invalid input";
        case FailureKind::OperatingFailure: return "operating failure";
        case FailureKind::InvalidPath: return "invalid path";
    }
    return "unknown failure kind";
}

template <class Call>
::testing::AssertionResult faults_with(Call&& call, const std::string& message) {
    try {
        call();
    } catch (const InternalFault& fault) {
        if (fault.what() == message) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "internal fault \"" << fault.what() << "\", expected \"" << message
                                             << "\"";
    }
    return ::testing::AssertionFailure() << "no internal fault, expected \"" << message << "\"";
}

template <class T>
::testing::AssertionResult fails_with(const Result<T>& result, FailureKind kind, const std::string& message) {
    if (result.ok()) return ::testing::AssertionFailure() << "succeeded, expected the failure \"" << message << "\"";
    const Failure& failure = result.failure();
    if (failure.kind == kind && failure.message == message) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << kind_name(failure.kind) << " \"" << failure.message << "\", expected "
                                         << kind_name(kind) << " \"" << message << "\"";
}

}  // namespace corvalith::test_support

// The statement must end with an InternalFault whose message is exactly `message`.
#define EXPECT_FAULT(statement, message) \
    EXPECT_TRUE(::corvalith::test_support::faults_with([&] { (void)(statement); }, (message)))

// `result` must be a failure of class `kind` (a FailureKind) with exactly `message`.
#define EXPECT_FAILURE(result, kind, message) \
    EXPECT_TRUE(::corvalith::test_support::fails_with((result), ::corvalith::FailureKind::kind, (message)))
