#pragma once

#include <functional>

// Counts the system calls that a piece of work makes, by running it on a thread of its own under a
// seccomp filter that traps every system call of that thread: each trapped call is counted and
// refused (it returns ENOSYS), so work that makes none runs exactly as it would anywhere else.
// Only the calls a thread needs to end (futex, madvise, munmap, exit) pass untrapped; the lock and
// allocation counters of AllocationCounter.h see what would lead to those.
//
// Linux on x86-64 only, and not under a sanitizer (whose run-time makes system calls of its own on
// every thread, around the work); elsewhere the work runs on the calling thread and the answer is -1.
namespace testing_support
{
    bool systemCallsCanBeCounted() noexcept;

    // The calls that work makes; beforehand, if given, runs first on the same thread, uncounted and
    // unrefused (one-off work of a thread's first calls, as a host's audio thread does once).
    long systemCallsMadeBy (const std::function<void()>& work, const std::function<void()>& beforehand = {});
}
