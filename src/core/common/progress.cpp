// The calling thread's progress hook, held once in the engine for every module that links it.
#include "core/common/progress.hpp"

namespace corvalith::progress::detail {

namespace {
thread_local Hook* thread_hook = nullptr;
}  // namespace

Hook* current_hook() { return thread_hook; }

void set_current_hook(Hook* hook) { thread_hook = hook; }

}  // namespace corvalith::progress::detail
