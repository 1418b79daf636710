/*
 * Runs the work on a new thread whose system calls a seccomp filter turns into SIGSYS; the
 * signal's handler counts each one and makes it fail with ENOSYS. A filter cannot be taken off
 * again, so it lasts until that thread ends. The handler and the counter belong to the whole
 * process, so two counts must not overlap.
 */
#include "support/SystemCallCounter.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZINTRA_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZINTRA_UNDER_SANITIZER 1
#endif
#endif

#if defined(__linux__) && defined(__x86_64__) && ! ZINTRA_UNDER_SANITIZER
#define ZINTRA_COUNTS_SYSTEM_CALLS 1
#else
#define ZINTRA_COUNTS_SYSTEM_CALLS 0
#endif

bool testing_support::systemCallsCanBeCounted() noexcept
{
    return ZINTRA_COUNTS_SYSTEM_CALLS != 0;
}

#if ZINTRA_COUNTS_SYSTEM_CALLS

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <stdexcept>
#include <thread>

namespace
{
    std::atomic<long> trappedCalls { 0 };

    // Runs on the watched thread in place of the trapped call. RAX in the saved context is where
    // the caller will look for the call's result once the handler returns.
    void onTrappedCall (int, siginfo_t*, void* context)
    {
        trappedCalls.fetch_add (1, std::memory_order_relaxed);
        static_cast<ucontext_t*> (context)->uc_mcontext.gregs[REG_RAX] = -ENOSYS;
    }

    // Allows the few calls a thread needs to end and to return from the trap's handler; traps the rest.
    bool trapEverySystemCallOfThisThread()
    {
        constexpr unsigned allowed[] { SYS_rt_sigreturn, SYS_exit, SYS_exit_group, SYS_futex, SYS_madvise, SYS_munmap };
        constexpr unsigned count = sizeof allowed / sizeof allowed[0];

        // Four instructions check the architecture and load the call number, each allowed call
        // takes two, and the last one traps: 4 + 2 * 6 + 1 = 17.
        sock_filter program[4 + 2 * count + 1];
        unsigned i = 0;
        program[i++] = BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, arch));
        // Call numbers differ between architectures, so this check comes first. The last two
        // arguments are how many instructions to skip when equal and when not: a match skips the
        // trap below.
        program[i++] = BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0);
        program[i++] = BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_TRAP);
        program[i++] = BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, nr));
        for (const auto nr : allowed)
        {
            program[i++] = BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, nr, 0, 1);
            program[i++] = BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
        }
        program[i++] = BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_TRAP);

        sock_fprog filter { static_cast<unsigned short> (i), program };
        // An unprivileged thread may install a filter only after giving up new privileges, hence
        // the order.
        return prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && syscall (SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
    }
}

long testing_support::systemCallsMadeBy (const std::function<void()>& work, const std::function<void()>& beforehand)
{
    struct sigaction action
    {};
    action.sa_sigaction = onTrappedCall;
    action.sa_flags = SA_SIGINFO;
    struct sigaction previous
    {};
    if (sigaction (SIGSYS, &action, &previous) != 0)
        throw std::runtime_error ("cannot handle SIGSYS");

    // Plain variables are enough: the thread writes them and they are read only after join.
    long counted = -1;
    bool filtered = false;
    std::thread watched ([&] {
        if (beforehand)
            beforehand();
        filtered = trapEverySystemCallOfThisThread();
        if (! filtered)
            return;
        trappedCalls.store (0);
        work();
        counted = trappedCalls.load();
    });
    watched.join();
    sigaction (SIGSYS, &previous, nullptr);

    if (! filtered)
        throw std::runtime_error ("cannot install a seccomp filter");
    return counted;
}

#else

long testing_support::systemCallsMadeBy (const std::function<void()>& work, const std::function<void()>& beforehand)
{
    if (beforehand)
        beforehand();
    work();
    return -1;
}

#endif
