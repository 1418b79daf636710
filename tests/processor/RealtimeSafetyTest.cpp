#include "support/AllocationCounter.h"
#include "support/ProcessorHelpers.h"
#include "support/SystemCallCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <unistd.h>

using namespace testing_support;

namespace
{
    // A processor laid out for some channels and prepared for blocks of one size, with the buffers a
    // host hands it.
    struct PreparedProcessor
    {
        PreparedProcessor (int channels, int size) : blockSize (size), buffer (channels, size)
        {
            setLayout (processor, channels);
            processor.prepareToPlay (48000.0, blockSize);
        }

        // What a host does before block number `block`: it fills the input, and its automation
        // thread changes parameters between blocks.
        void prepareBlock (int block)
        {
            fillSignal (buffer, block * blockSize);
            detune.setValueNotifyingHost ((float) (block % 10) / 10.0f);
            bitDepth.setValueNotifyingHost ((float) (block % 7) / 7.0f);
            saturation.setValueNotifyingHost ((float) (block % 5) / 5.0f);
        }

        void processBlock() { processor.processBlock (buffer, midi); }

        const int blockSize;
        AudioPluginAudioProcessor processor;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;

    private:
        juce::AudioParameterFloat& detune = floatParameter (processor, "detuneKnob");
        juce::AudioParameterFloat& bitDepth = floatParameter (processor, "bitDepthKnob");
        juce::AudioParameterFloat& saturation = floatParameter (processor, "saturationKnob");
    };

    // check (prepared) for mono and stereo at every block size a host might use.
    template <typename Check>
    void forEveryLayoutAndBlockSize (Check&& check)
    {
        for (const int channels : { 1, 2 })
            for (const int blockSize : { 1, 32, 512, 4096 })
            {
                SCOPED_TRACE (testing::Message() << channels << " channels, blocks of " << blockSize);
                PreparedProcessor prepared (channels, blockSize);
                check (prepared);
            }
    }

    constexpr int blocks = 64;
}

TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocksNorWrites)
{
    forEveryLayoutAndBlockSize ([] (PreparedProcessor& prepared) {
        RealtimeViolations total;
        for (int block = 0; block < blocks; ++block)
        {
            prepared.prepareBlock (block);

            RealtimeWatch watch;
            prepared.processBlock();
            total += watch.violations();
        }
        EXPECT_EQ (total.allocations, 0);
        EXPECT_EQ (total.locks, 0);
        EXPECT_EQ (total.writes, 0);
    });
}

// The system calls are counted on an audio thread of its own; the host's work between blocks is
// done on this thread, as a host's automation thread does it (the framework may post a message for
// a parameter change, which is a system call of that thread, not of the audio thread). The two take
// turns by spinning on an atomic, which is no system call either.
TEST (RealtimeSafety, ProcessBlockMakesNoSystemCall)
{
    if (! systemCallsCanBeCounted())
        GTEST_SKIP() << "system calls are counted on Linux x86-64 without a sanitizer";

    forEveryLayoutAndBlockSize ([] (PreparedProcessor& prepared) {
        std::atomic<int> blocksAllowed { 0 }, blocksDone { 0 };
        long systemCalls = -2;
        std::thread audio ([&] {
            systemCalls = systemCallsMadeBy ([&] {
                for (int block = 0; block < blocks; ++block)
                {
                    while (blocksAllowed.load() <= block)
                    {}
                    prepared.processBlock();
                    blocksDone.store (block + 1);
                }
            });
        });

        for (int block = 0; block < blocks; ++block)
        {
            prepared.prepareBlock (block);
            blocksAllowed.store (block + 1);
            while (blocksDone.load() <= block)
            {}
        }
        audio.join();

        EXPECT_EQ (systemCalls, 0);
    });
}

TEST (RealtimeSafety, TheSystemCallCounterSeesWhatItIsMeantToSee)
{
    if (! systemCallsCanBeCounted())
        GTEST_SKIP() << "system calls are counted on Linux x86-64 without a sanitizer";

    EXPECT_EQ (systemCallsMadeBy ([] { (void) getppid(); }), 1);
    EXPECT_EQ (systemCallsMadeBy ([] {}), 0);
}

namespace
{
    // Where the allocation below goes, so that no optimiser may leave out a new and its delete
    // as unobserved (clang does).
    std::vector<int>* volatile observed = nullptr;
}

TEST (RealtimeSafety, TheWatchSeesWhatItIsMeantToSee)
{
    RealtimeWatch watch;
    observed = new std::vector<int> (100);
    delete observed;
    EXPECT_GE (watch.violations().allocations, 1);
}
