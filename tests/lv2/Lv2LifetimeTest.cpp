// An LV2 host frees an instance on a thread of its own, while the plug-in's message thread runs the
// processor's timers and asynchronous callbacks (the parameters' tree is flushed from a timer). If
// the processor were deleted while one of them ran, that callback would read freed memory, as ASan
// once saw in the bit-for-bit test. So freeing waits until the message thread is between
// callbacks: here the message thread is held still by a signal, and freeing must not finish before
// it is let go.
#include "lv2/Lv2BundleHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <set>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using lv2host::Lv2BundleHost;

namespace
{
    std::set<pid_t> threadsOfThisProcess()
    {
        std::set<pid_t> tids;
        if (auto* dir = opendir ("/proc/self/task"))
        {
            while (auto* entry = readdir (dir))
                if (entry->d_name[0] != '.')
                    tids.insert ((pid_t) std::stoi (entry->d_name));
            closedir (dir);
        }
        return tids;
    }

    std::string nameOfThread (pid_t tid)
    {
        std::ifstream comm ("/proc/self/task/" + std::to_string (tid) + "/comm");
        std::string name;
        std::getline (comm, name);
        return name;
    }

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
    const auto before = threadsOfThisProcess();

    // The first instance keeps the plug-in's shared message thread running throughout.
    Lv2BundleHost keeper { ZINTRA_LV2_BUNDLE_PATH, 48000.0, 512 };
    auto freed = std::make_unique<Lv2BundleHost> (ZINTRA_LV2_BUNDLE_PATH, 48000.0, 512);

    // The plug-in's threads: its message thread, and JUCE's timer thread, which only posts to it
    // and is left to run (it holds the timer list's lock at moments, which a deletion needs).
    std::set<pid_t> held;
    for (const auto tid : threadsOfThisProcess())
        if (before.count (tid) == 0 && nameOfThread (tid) != "JUCE Timer")
            held.insert (tid);
    ASSERT_FALSE (held.empty()) << "the plug-in started no thread of its own";

    struct sigaction action
    {};
    action.sa_handler = holdStill;
    sigemptyset (&action.sa_mask);
    ASSERT_EQ (sigaction (holdSignal, &action, nullptr), 0);

    letGo = false;
    for (const auto tid : held)
        ASSERT_EQ (syscall (SYS_tgkill, getpid(), tid, holdSignal), 0);
    while (threadsHeld.load() < (int) held.size())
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
