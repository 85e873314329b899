// The calling thread's released state (see interpreter_lock.hpp), held once for both modules.
#include "pyfacade/interpreter_lock.hpp"

namespace corvalith::facade::detail {

PyThreadState*& released_thread_state() {
    thread_local PyThreadState* state = nullptr;
    return state;
}

}  // namespace corvalith::facade::detail
