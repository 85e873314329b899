// Long engine work without the interpreter lock, so that other Python threads run meanwhile.
//
//     Result<std::vector<double>> values = facade::without_interpreter_lock([&] {
//         return sample::property_grid(name, property, bounds, voxel_size, scale_m);
//     });
//
// Rules for the work given to without_interpreter_lock: it takes only C++ values (arguments are
// parsed into them first), it touches no Python object, and its results become Python objects
// only after it returns. The progress hook of facade::guarded retakes the lock by itself
// (HeldInterpreterLock) to check for signals and call the progress callback, so long loops keep
// reporting and stay interruptible. Every exception leaves with the lock held again.
#pragma once

#include <utility>

#include "pyfacade/python.hpp"

namespace corvalith::facade {

namespace detail {
// The calling thread's state while it runs without the lock, or nullptr while it holds it. One
// slot in the shared facade library, read by the hook of whichever module is called.
PyThreadState*& released_thread_state();
}  // namespace detail

// Releases the lock for its lifetime; the calling thread must hold it when this is created.
class ReleasedInterpreterLock {
public:
    ReleasedInterpreterLock() : previous_(detail::released_thread_state()) {
        detail::released_thread_state() = PyEval_SaveThread();
    }
    ~ReleasedInterpreterLock() {
        PyEval_RestoreThread(std::exchange(detail::released_thread_state(), previous_));
    }
    ReleasedInterpreterLock(const ReleasedInterpreterLock&) = delete;
    ReleasedInterpreterLock& operator=(const ReleasedInterpreterLock&) = delete;

private:
    PyThreadState* previous_;
};

// Holds the lock for its lifetime: retakes it inside a ReleasedInterpreterLock's lifetime and
// gives it back after; does nothing when the lock is already held.
class HeldInterpreterLock {
public:
    HeldInterpreterLock() : state_(std::exchange(detail::released_thread_state(), nullptr)) {
        if (state_ != nullptr) PyEval_RestoreThread(state_);
    }
    ~HeldInterpreterLock() {
        if (state_ != nullptr) detail::released_thread_state() = PyEval_SaveThread();
    }
    HeldInterpreterLock(const HeldInterpreterLock&) = delete;
    HeldInterpreterLock& operator=(const HeldInterpreterLock&) = delete;

private:
    PyThreadState* state_;
};

// Runs `work` without the lock and returns what it returns.
template <class Work>
decltype(auto) without_interpreter_lock(Work&& work) {
    const ReleasedInterpreterLock released;
    return std::forward<Work>(work)();
}

}  // namespace corvalith::facade
