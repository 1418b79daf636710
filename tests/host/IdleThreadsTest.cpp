// A loaded plug-in with nothing to do lets the machine sleep: with no editor, no audio and no host
// calls, its threads (on Linux its own message thread and JUCE's timer thread) wake only for the
// timers that are due, not every millisecond to look for work.
#include "Vst3BundleHost.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace
{
    // Voluntary context switches so far of each thread of this process but the calling one: each
    // time a thread went to sleep, once per wake-up. Being put off the processor while running
    // (an involuntary switch, more frequent on a busy machine) is not counted.
    std::map<pid_t, long> sleepsOfOtherThreads()
    {
        std::map<pid_t, long> switches;
        const auto self = (pid_t) gettid();
        if (auto* dir = opendir ("/proc/self/task"))
        {
            while (auto* entry = readdir (dir))
            {
                if (entry->d_name[0] == '.' || std::stoi (entry->d_name) == self)
                    continue;

                std::ifstream status (std::string ("/proc/self/task/") + entry->d_name + "/status");
                for (std::string line; std::getline (status, line);)
                    if (line.rfind ("voluntary_ctxt_switches:", 0) == 0)
                        switches[(pid_t) std::stoi (entry->d_name)] = std::stol (line.substr (line.find (':') + 1));
            }
            closedir (dir);
        }
        return switches;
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
        if (const auto was = before.find (tid); was != before.end())
            wakeUps += count - was->second;

    EXPECT_LT ((double) wakeUps / seconds, 100.0) << wakeUps << " wake-ups in " << seconds << " s";
}
