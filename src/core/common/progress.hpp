// The one hook between long engine loops and whoever called them: it hears how far the work has
// come and may stop it. The engine never learns what is behind the hook (the Python facade checks
// for pending signals there; a progress bar could draw itself there).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace corvalith::progress {

// A hook answers each report of work done out of a total (0 when the total is not known) with
// whether the work may go on.
class Hook {
public:
    virtual ~Hook() = default;
    virtual bool keep_going(std::uint64_t done, std::uint64_t total) = 0;
};

// Thrown out of a loop whose hook asked it to stop. Deliberately not a std::exception, so that
// handlers for ordinary failures (out of memory on one file, say) never swallow it; the facade's
// entry points catch it and leave the hook's own Python exception in place.
struct Interrupted {};

namespace detail {
// The calling thread's hook. It lives in the engine's one copy (progress.cpp), never in a header:
// the extension modules and the engine are separate shared objects, and an inline variable would
// give each of them a hook of its own.
Hook* current_hook();
void set_current_hook(Hook* hook);
}  // namespace detail

// Installs `hook` for the calling thread while the scope lives; scopes nest. Threads without a
// hook (the loader's workers) report to nobody, so a hook only ever runs on its caller's thread.
class Scope {
public:
    explicit Scope(Hook& hook) : previous_(detail::current_hook()) { detail::set_current_hook(&hook); }
    ~Scope() { detail::set_current_hook(previous_); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    Hook* previous_;
};

// Asks the calling thread's hook right away; throws Interrupted when it says stop.
inline void check(std::uint64_t done, std::uint64_t total) {
    Hook* hook = detail::current_hook();
    if (hook != nullptr && !hook->keep_going(done, total)) throw Interrupted{};
}

// One long loop's reports. Loops call advance() often (per row, per chunk); the hook hears of it
// only after an INTERVAL of the loop's own work, counted from when the hook last returned, and
// never sooner than WORK_PER_HOOK times as long as the hook last took: a slow hook costs the loop
// a few percent at most, a fast one still learns of the work within a few milliseconds.
class Ticker {
public:
    static constexpr std::chrono::milliseconds INTERVAL{4};
    static constexpr int WORK_PER_HOOK = 30;

    explicit Ticker(std::uint64_t total) : total_(total) {}

    void advance(std::uint64_t done) {
        if (detail::current_hook() == nullptr) return;
        const auto asked = std::chrono::steady_clock::now();
        if (asked - last_ < wait_) return;
        check(done, total_);
        last_ = std::chrono::steady_clock::now();
        wait_ = std::max<std::chrono::steady_clock::duration>(INTERVAL, (last_ - asked) * WORK_PER_HOOK);
    }

private:
    std::uint64_t total_;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration wait_ = INTERVAL;
};

}  // namespace corvalith::progress
