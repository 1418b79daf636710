// The plug-in's audio thread while a host automates it, as hosts do when they play back automation:
// every process() call carries a new value for each of the six parameters, with an output parameter
// changes object. For some seconds of real time, once with the editor closed and once with it open
// in a real window whose run loop the host keeps turning, process() makes no heap allocation, takes
// no lock (mutex, critical section, read-write lock) and makes no system call; and the open
// editor's thumbs still follow what the host played.
#include "real-window/AutomatingAudioThread.h"
#include "real-window/PluginWindowHost.h"
#include "support/AllocationCounter.h"
#include "support/SystemCallCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using testing_support::RealtimeViolations;
using testing_support::RealtimeWatch;
using x11host::AutomatingAudioThread;
using x11host::PluginWindowHost;

namespace
{
    constexpr int blockSize = 256;
    constexpr double sampleRate = 48000.0;
    constexpr auto automatedTime = 3s;

    // The value every parameter takes in the last blocks: the red thumb then sits at a quarter of
    // its horizontal travel and, bit-depth's skew putting 0.25 at 4.012 bits, at the bottom.
    constexpr double lastValue = 0.25;
    constexpr int redThumbLeft = 77, redThumbTop = 209;
    constexpr int padLeft = 25, padTop = 25, thumbSize = 40;

    struct Counts
    {
        RealtimeViolations inProcess;
        long systemCalls = -1;
        long blocks = 0;
        bool outputFinite = true;
    };

    // The audio thread: one block to settle, uncounted, then blocks paced at real time, each with
    // new values, counted inside process() only. The pacing spins on the clock, which reads the
    // time without a system call.
    Counts automate (AutomatingAudioThread& audio)
    {
        Counts counts;
        const auto period = std::chrono::duration<double> (blockSize / sampleRate);
        const auto blocks = (long) (std::chrono::duration<double> (automatedTime) / period);

        counts.systemCalls = testing_support::systemCallsMadeBy (
            [&] {
                const auto start = std::chrono::steady_clock::now();
                for (long block = 0; block < blocks; ++block)
                {
                    const auto value = block + 8 >= blocks ? lastValue : 0.5 + 0.45 * std::sin (0.05 * (double) block);

                    {
                        RealtimeWatch watch;
                        audio.process (value);
                        counts.inProcess += watch.violations();
                    }

                    for (const auto sample : audio.leftOutput())
                        counts.outputFinite = counts.outputFinite && std::isfinite (sample);
                    ++counts.blocks;

                    while (std::chrono::steady_clock::now() < start + period * (double) (block + 1))
                    {
                    }
                }
            },
            [&] { audio.process (0.5); });

        return counts;
    }
}

TEST (RealtimeWithEditor, AutomationReachesNoLockAllocationOrSystemCallEditorClosedOrOpen)
{
    for (const bool editorOpen : { false, true })
    {
        SCOPED_TRACE (editorOpen ? "editor open" : "editor closed");
        PluginWindowHost host (ZINTRA_BUNDLE_PATH);
        if (editorOpen)
            host.openEditor();

        std::vector<Steinberg::Vst::ParamID> ids;
        for (const char* title : { "detune", "bit-depth", "frequency", "mod-depth", "saturation", "dry/wet" })
            ids.push_back (host.parameterId (title));
        AutomatingAudioThread audio (host.component(), ids, blockSize);

        // The host's message thread is this one: with the editor open it turns the run loop (the
        // editor's timers and repaints) for as long as the audio thread plays.
        Counts counts;
        std::atomic<bool> finished { false };
        std::thread audioThread ([&] {
            counts = automate (audio);
            finished = true;
        });
        const auto waitForTheEditor = [&] (std::chrono::milliseconds time) {
            if (editorOpen)
                host.pump (time);
            else
                std::this_thread::sleep_for (time);
        };
        while (! finished)
            waitForTheEditor (10ms);
        audioThread.join();
        waitForTheEditor (200ms);

        EXPECT_GT (counts.blocks, 500);
        EXPECT_EQ (counts.inProcess.allocations, 0);
        EXPECT_EQ (counts.inProcess.locks, 0);
        EXPECT_EQ (counts.inProcess.writes, 0);
        if (testing_support::systemCallsCanBeCounted())
        {
            EXPECT_EQ (counts.systemCalls, 0);
        }
        EXPECT_TRUE (counts.outputFinite);

        if (editorOpen)
        {
            // Only the pixels of exactly the red thumb's colour are found, a circle's rim losing as
            // much on one side as on the other.
            const auto found = host.findColour (0xff9696);
            ASSERT_TRUE (found.has_value()) << "the red thumb is not on the screen";
            EXPECT_NEAR (found->left - (thumbSize - found->width) / 2 - padLeft, redThumbLeft, 1);
            EXPECT_NEAR (found->top - (thumbSize - found->height) / 2 - padTop, redThumbTop, 1);
        }
    }
}
