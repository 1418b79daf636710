// An LV2 host frees an instance on a thread of its own, while the plug-in's message thread runs the
// processor's timers and asynchronous callbacks (the parameters' tree is flushed from a timer). If
// the processor were deleted while one of them ran, that callback would read freed memory, as ASan
// once saw in the bit-for-bit test. So freeing waits until the message thread is between
// callbacks: here the message thread is held still by a signal, and freeing must not finish before
// it is let go.
#include "lv2/Lv2BundleHost.h"
#include "support/ThreadsOfThisProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

using lv2host::Lv2BundleHost;

namespace
{
    // A thread that takes this signal waits in its handler until it is let go.
    const int holdSignal = SIGRTMIN + 3;
    std::atomic<int> threadsHeld { 0 };
    std::atomic<bool> letGo { false };

    void holdStill (int)
    {
        threadsHeld.fetch_add (1);
        const timespec millisecond { 0, 1000000 };
        while (! letGo.load())
            nanosleep (&millisecond, nullptr);
        threadsHeld.fetch_sub (1);
    }
}

TEST (Lv2Lifetime, AnInstanceIsFreedOnlyBetweenTheMessageThreadsCallbacks)
{
    using testing_support::threadsOfThisProcess;
    const auto before = threadsOfThisProcess();

    // The first instance starts the plug-in's shared message thread and keeps it running
    // throughout; its processor's first timer then starts JUCE's timer thread.
    Lv2BundleHost keeper { ZINTRA_LV2_BUNDLE_PATH, 48000.0, 512 };
    std::vector<pid_t> started;
    for (const auto tid : threadsOfThisProcess())
        if (std::find (before.begin(), before.end(), tid) == before.end())
            started.push_back (tid);
    ASSERT_EQ (started.size(), 2u) << "the plug-in's message thread and JUCE's timer thread";

    auto freed = std::make_unique<Lv2BundleHost> (ZINTRA_LV2_BUNDLE_PATH, 48000.0, 512);

    // Only the message thread is held, the first of the two to start (thread IDs rise). The timer
    // thread, which only posts to it, is left to run: it holds the timer list's lock at moments,
    // which a deletion needs too.
    const auto messageThread = started.front();

    struct sigaction action
    {};
    action.sa_handler = holdStill;
    sigemptyset (&action.sa_mask);
    ASSERT_EQ (sigaction (holdSignal, &action, nullptr), 0);

    letGo = false;
    ASSERT_EQ (syscall (SYS_tgkill, getpid(), messageThread, holdSignal), 0);
    while (threadsHeld.load() < 1)
        std::this_thread::yield();

    std::atomic<bool> done { false };
    std::thread host ([&] {
        freed.reset();
        done = true;
    });

    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    EXPECT_FALSE (done.load()) << "the instance was freed while the message thread was in the middle of something";

    letGo = true;
    host.join();
    EXPECT_TRUE (done.load());
    while (threadsHeld.load() > 0)
        std::this_thread::yield();
}
