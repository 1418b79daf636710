// A loaded plug-in with nothing to do lets the machine sleep: with no editor, no audio and no host
// calls, its threads (on Linux its own message thread and JUCE's timer thread) wake only for the
// timers that are due, not every millisecond to look for work.
#include "Vst3BundleHost.h"
#include "support/ThreadsOfThisProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>

namespace
{
    // How many times each thread of this process but the calling one has gone to sleep so far.
    std::map<pid_t, long> sleepsOfOtherThreads()
    {
        std::map<pid_t, long> sleeps;
        for (const auto tid : testing_support::threadsOfThisProcess())
            if (tid != gettid())
                sleeps[tid] = testing_support::sleepsOfThread (tid);
        return sleeps;
    }
}

TEST (IdleThreads, AnIdlePluginWakesItsThreadsOnlyForWhatIsDue)
{
    Vst3BundleHost host { ZINTRA_BUNDLE_BINARY, 48000.0, 512 };

    // Settled: the parameters' tree has been brought up to date and its timer has slowed down.
    std::this_thread::sleep_for (std::chrono::seconds (2));

    const auto seconds = 2.0;
    const auto before = sleepsOfOtherThreads();
    std::this_thread::sleep_for (std::chrono::duration<double> (seconds));
    const auto after = sleepsOfOtherThreads();

    long wakeUps = 0;
    for (const auto& [tid, count] : after)
        if (const auto was = before.find (tid); was != before.end() && count >= 0 && was->second >= 0)
            wakeUps += count - was->second;

    EXPECT_LT ((double) wakeUps / seconds, 100.0) << wakeUps << " wake-ups in " << seconds << " s";
}
