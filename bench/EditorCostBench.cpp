// What the open editor costs a host that automates the plug-in: the CPU time of the whole process
// and of the host's main thread alone over some seconds in which the host moves all six parameters
// at 60 Hz through the edit controller, once with the editor closed and once with it open in a real
// X window whose run loop the main thread turns. Unless --no-audio, an audio thread plays the same
// values in real-time process() calls of 256 frames at 48 kHz, as a playing host would.
//
//   zintra_editor_cost_bench [SECONDS] [--no-audio] [--open-only] [--refresh HERTZ] [--rounds N]
//
// SECONDS (default 3) is the measured time of each case; one second before it is left unmeasured.
// The two cases alternate for N rounds (default 20), and the median of the rounds' differences is
// the figure. This machine's speed drifts by a factor of two or more over a minute (the audio
// thread's own time, the same work in both cases, shows it), so many short rounds measure the
// editor better than a few long ones.
// It needs an X display of its own: tests/real-window/on-own-display.sh gives it one. Its screen is
// first given a monitor's refresh rate, HERTZ (default 60); with 0 it keeps Xvfb's mode, which has
// none, and JUCE then paces the editor's drawing at 100 Hz.
#include "DisplayRefreshRate.h"
#include "real-window/AutomatingAudioThread.h"
#include "real-window/PluginWindowHost.h"

#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

namespace
{
    constexpr const char* parameterTitles[] { "detune", "bit-depth", "frequency", "mod-depth", "saturation", "dry/wet" };
    constexpr size_t parameterCount = std::size (parameterTitles);
    constexpr double automationRate = 60.0;
    constexpr int blockSize = 256;
    constexpr double sampleRate = 48000.0;
    constexpr auto unmeasuredStart = 1s;

    // Each parameter sweeps most of its range every four seconds, a sixth of a turn behind the one
    // before it, so the three thumbs all keep moving and never coincide.
    double automatedValue (size_t parameter, double seconds)
    {
        constexpr double twoPi = 6.283185307179586;
        return 0.5 + 0.4 * std::sin (twoPi * (0.25 * seconds + (double) parameter / (double) parameterCount));
    }

    struct CpuTime
    {
        double userMs = 0.0, systemMs = 0.0;

        double totalMs() const { return userMs + systemMs; }
        CpuTime operator- (const CpuTime& other) const { return { userMs - other.userMs, systemMs - other.systemMs }; }
    };

    double milliseconds (const timeval& t) { return 1e3 * (double) t.tv_sec + 1e-3 * (double) t.tv_usec; }

    CpuTime cpuTime (int who)
    {
        rusage usage {};
        getrusage (who, &usage);
        return { milliseconds (usage.ru_utime), milliseconds (usage.ru_stime) };
    }

    double threadClockMilliseconds (clockid_t clock)
    {
        timespec t {};
        clock_gettime (clock, &t);
        return 1e3 * (double) t.tv_sec + 1e-6 * (double) t.tv_nsec;
    }

    // The measured part of a case, under a name of its own: a profiler can collect inside it only
    // (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*whileMeasured*').
    [[gnu::noinline]] void whileMeasured (const std::function<void()>& run)
    {
        run();
    }

    struct Cost
    {
        double wallSeconds = 0.0;
        CpuTime process, mainThread;
        double audioThreadMs = 0.0;
        long ticks = 0;
        long blocks = 0;

        double otherThreadsMs() const { return process.totalMs() - mainThread.totalMs() - audioThreadMs; }
    };

    // Blocks paced at real time from `origin`, each with the values for its own start time, until
    // told to stop.
    void playBlocks (x11host::AutomatingAudioThread& audio, Clock::time_point origin, const std::atomic<bool>& stop,
                     std::atomic<long>& blocks)
    {
        const auto period = Seconds (blockSize / sampleRate);
        std::vector<double> values (parameterCount);
        for (long block = 0; ! stop.load (std::memory_order_relaxed); ++block)
        {
            for (size_t i = 0; i < parameterCount; ++i)
                values[i] = automatedValue (i, (double) block * period.count());
            audio.process (values);
            blocks.store (block + 1, std::memory_order_relaxed);
            std::this_thread::sleep_until (origin + std::chrono::duration_cast<Clock::duration> (period * (double) (block + 1)));
        }
    }

    Cost measure (bool editorOpen, Seconds measured, bool withAudio)
    {
        x11host::PluginWindowHost host (ZINTRA_BUNDLE_PATH);
        if (editorOpen)
            host.openEditor();

        std::vector<Steinberg::Vst::ParamID> ids;
        for (const auto* title : parameterTitles)
            ids.push_back (host.parameterId (title));

        auto& controller = host.controller();
        std::optional<x11host::AutomatingAudioThread> audio;
        if (withAudio)
            audio.emplace (host.component(), ids, blockSize);

        const auto origin = Clock::now();
        std::atomic<bool> stop { false };
        std::atomic<long> blocks { 0 };
        std::thread audioThread;
        clockid_t audioClock {};
        if (audio)
        {
            audioThread = std::thread ([&] { playBlocks (*audio, origin, stop, blocks); });
            pthread_getcpuclockid (audioThread.native_handle(), &audioClock);
        }

        // With the editor closed the host has no run loop to turn: the plug-in runs its own message
        // thread then. With it open the loop turns at least once a tick, even when the host runs late.
        const auto waitUntil = [&] (Clock::time_point due) {
            if (! editorOpen)
            {
                std::this_thread::sleep_until (due);
                return;
            }

            do
                host.pump (std::max (1ms, std::chrono::ceil<std::chrono::milliseconds> (due - Clock::now())));
            while (Clock::now() < due);
        };

        // Ticks `from` to `to` - 1, each at its own time, then the wait for tick `to`.
        const auto tickPeriod = Seconds (1.0 / automationRate);
        const auto automate = [&] (long from, long to) {
            for (long tick = from; tick < to; ++tick)
            {
                const auto seconds = (double) tick / automationRate;
                for (size_t i = 0; i < parameterCount; ++i)
                    controller.setParamNormalized (ids[i], automatedValue (i, seconds));

                waitUntil (origin + std::chrono::duration_cast<Clock::duration> (tickPeriod * (double) (tick + 1)));
            }
        };

        const auto firstMeasuredTick = (long) std::lround (Seconds (unmeasuredStart).count() * automationRate);
        const auto endTick = firstMeasuredTick + (long) std::lround (measured.count() * automationRate);
        automate (0, firstMeasuredTick);

        const auto measureStart = Clock::now();
        const auto processStart = cpuTime (RUSAGE_SELF);
        const auto mainStart = cpuTime (RUSAGE_THREAD);
        const auto audioStart = audio ? threadClockMilliseconds (audioClock) : 0.0;
        const auto blocksAtStart = blocks.load();

        whileMeasured ([&] { automate (firstMeasuredTick, endTick); });

        Cost cost;
        cost.wallSeconds = Seconds (Clock::now() - measureStart).count();
        cost.process = cpuTime (RUSAGE_SELF) - processStart;
        cost.mainThread = cpuTime (RUSAGE_THREAD) - mainStart;
        cost.audioThreadMs = audio ? threadClockMilliseconds (audioClock) - audioStart : 0.0;
        cost.blocks = blocks.load() - blocksAtStart;
        cost.ticks = endTick - firstMeasuredTick;

        stop = true;
        if (audioThread.joinable())
            audioThread.join();

        return cost;
    }

    // CPU time as a share of one core over the case's own wall time, in per cent.
    double percentOfCore (double ms, double wallSeconds) { return wallSeconds > 0.0 ? ms / (10.0 * wallSeconds) : 0.0; }

    void printRow (const char* name, double closedMs, double openMs, const Cost& closed, const Cost& open)
    {
        std::printf ("%-22s %10.1f %10.1f %12.1f %14.2f\n", name, closedMs, openMs, openMs - closedMs,
                     percentOfCore (openMs, open.wallSeconds) - percentOfCore (closedMs, closed.wallSeconds));
    }

    void printRows (const char* name, const CpuTime& closedTime, const CpuTime& openTime, const Cost& closed, const Cost& open)
    {
        printRow (name, closedTime.totalMs(), openTime.totalMs(), closed, open);
        printRow ("  user", closedTime.userMs, openTime.userMs, closed, open);
        printRow ("  system", closedTime.systemMs, openTime.systemMs, closed, open);
    }
}

int main (int argc, char** argv)
{
    double seconds = 3.0, refreshRate = 60.0;
    int rounds = 20;
    bool withAudio = true, openOnly = false;

    // A number that must be whole and fill its argument, within [low, high].
    const auto parse = [] (const char* text, double low, double high, bool whole, double& value) {
        char* end = nullptr;
        value = std::strtod (text, &end);
        return end != text && *end == '\0' && value >= low && value <= high && (! whole || value == std::floor (value));
    };

    for (int i = 1; i < argc; ++i)
    {
        double value = 0.0;
        bool ok = true;
        if (std::strcmp (argv[i], "--no-audio") == 0)
            withAudio = false;
        else if (std::strcmp (argv[i], "--open-only") == 0)
            openOnly = true;
        else if (std::strcmp (argv[i], "--refresh") == 0)
            ok = i + 1 < argc && parse (argv[++i], 0.0, 1000.0, false, refreshRate);
        else if (std::strcmp (argv[i], "--rounds") == 0)
            ok = i + 1 < argc && parse (argv[++i], 1.0, 100.0, true, value) && (rounds = (int) value) > 0;
        else
            ok = parse (argv[i], 0.001, 3600.0, false, seconds);

        if (! ok)
        {
            std::fprintf (stderr, "usage: %s [SECONDS] [--no-audio] [--open-only] [--refresh HERTZ] [--rounds N]\n", argv[0]);
            return 2;
        }
    }

    if (refreshRate > 0.0)
    {
        if (const auto error = setDisplayRefreshRate (refreshRate); ! error.empty())
        {
            std::fprintf (stderr, "cannot give the display a refresh rate of %g Hz: %s\n", refreshRate, error.c_str());
            return 1;
        }
    }

    try
    {
        const auto measured = Seconds (seconds);
        std::printf ("Six parameters automated at %.0f Hz through the edit controller, %s; %.1f s measured per case\n",
                     automationRate, withAudio ? "audio thread playing them (256 frames at 48 kHz)" : "no audio thread", seconds);
        if (refreshRate > 0.0)
            std::printf ("The display refreshes at %g Hz\n", refreshRate);
        else
            std::printf ("The display has no refresh rate (JUCE draws at up to 100 Hz)\n");
        std::fflush (stdout);

        // The machine's own noise moves a single pair of cases by more than the editor costs: the
        // pairs alternate, and the median of their differences is the figure.
        std::vector<double> added;
        for (int round = 1; round <= rounds; ++round)
        {
            const auto closed = openOnly ? Cost {} : measure (false, measured, withAudio);
            const auto open = measure (true, measured, withAudio);

            std::printf ("\nRound %d of %d: ticks %ld / %ld, blocks %ld / %ld, wall %.3f s / %.3f s (closed / open)\n\n",
                         round, rounds, closed.ticks, open.ticks, closed.blocks, open.blocks, closed.wallSeconds, open.wallSeconds);
            std::printf ("%-22s %10s %10s %12s %14s\n", "CPU time (ms)", "closed", "open", "difference", "% of one core");
            printRows ("process", closed.process, open.process, closed, open);
            printRows ("main thread", closed.mainThread, open.mainThread, closed, open);
            if (withAudio)
                printRow ("audio thread", closed.audioThreadMs, open.audioThreadMs, closed, open);
            printRow ("plug-in's own threads", closed.otherThreadsMs(), open.otherThreadsMs(), closed, open);
            std::fflush (stdout);

            added.push_back (percentOfCore (open.process.totalMs(), open.wallSeconds) - percentOfCore (closed.process.totalMs(), closed.wallSeconds));
        }

        if (! openOnly)
        {
            std::sort (added.begin(), added.end());
            const auto median = added.size() % 2 == 1 ? added[added.size() / 2]
                                                      : 0.5 * (added[added.size() / 2 - 1] + added[added.size() / 2]);
            const auto quartile = [&] (size_t q) { return added[(added.size() - 1) * q / 4]; };
            std::printf ("\nThe open editor adds %.2f %% of one core (median of %d rounds; quartiles %.2f and %.2f; %.2f to %.2f): "
                         "the 1 %% goal is %s\n",
                         median, rounds, quartile (1), quartile (3), added.front(), added.back(), median <= 1.0 ? "met" : "not met");
        }
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "%s\n", e.what());
        return 1;
    }

    return 0;
}
