// The built Zintra.vst3, loaded and called through its VST3 wrapper as a host does, makes no heap
// allocation, takes no lock and makes no system call on the audio thread, in stereo at every block
// size a host might use, with the host changing parameters between blocks. (JUCE's wrapper would
// hold the processor's callback lock around each block; the plug-in is built without it, as it never
// suspends processing: patches/juce/0004.)
#include "support/AllocationCounter.h"
#include "support/SystemCallCounter.h"
#include "toolkit/Vst3BundleHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace testing_support;

TEST (BundleRealtimeSafety, ProcessNeitherAllocatesNorLocksNorCallsTheSystem)
{
    for (const int blockSize : { 1, 32, 512, 4096 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
        Vst3BundleHost host (ZINTRA_BUNDLE_BINARY, 48000.0, blockSize);

        std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize), outLeft ((size_t) blockSize),
            outRight ((size_t) blockSize);
        float* inputs[] { left.data(), right.data() };
        float* outputs[] { outLeft.data(), outRight.data() };

        // The first blocks after activation may do one-off work in the wrapper; a host's audio thread
        // runs for a long time after them, so they are left out of the count.
        host.setEveryParameter (0.5);
        host.process (inputs, outputs, blockSize);

        RealtimeViolations total;
        const auto systemCalls = systemCallsMadeBy ([&] {
            for (int block = 0; block < 64; ++block)
            {
                for (int n = 0; n < blockSize; ++n)
                {
                    left[(size_t) n] = 0.8f * std::sin (0.01f * (float) (block * blockSize + n));
                    right[(size_t) n] = -left[(size_t) n];
                }
                host.setEveryParameter ((double) (block % 10) / 10.0);

                RealtimeWatch watch;
                host.process (inputs, outputs, blockSize);
                total += watch.violations();
            }
        });

        EXPECT_EQ (total.allocations, 0);
        EXPECT_EQ (total.locks, 0);
        EXPECT_EQ (total.writes, 0);
        if (systemCallsCanBeCounted())
        {
            EXPECT_EQ (systemCalls, 0);
        }
    }
}

// What the host hands the plug-in is what it processes: two instances set alike and fed different
// inputs give different outputs (a bus the host left inactive would feed both silence).
TEST (BundleRealtimeSafety, TheHostsInputReachesTheProcessor)
{
    constexpr int blockSize = 256;
    Vst3BundleHost first (ZINTRA_BUNDLE_BINARY, 48000.0, blockSize), second (ZINTRA_BUNDLE_BINARY, 48000.0, blockSize);
    std::vector<float> left (blockSize), right (blockSize), quiet (blockSize, 0.0f);
    for (int n = 0; n < blockSize; ++n)
    {
        left[(size_t) n] = 0.5f * std::sin (0.03f * (float) n);
        right[(size_t) n] = 0.25f * std::cos (0.07f * (float) n);
    }
    float* signal[] { left.data(), right.data() };
    float* silence[] { quiet.data(), quiet.data() };

    std::vector<float> firstOut[2], secondOut[2];
    for (auto* out : { firstOut, secondOut })
        for (int c = 0; c < 2; ++c)
            out[c].resize (blockSize);
    float* firstOutputs[] { firstOut[0].data(), firstOut[1].data() };
    float* secondOutputs[] { secondOut[0].data(), secondOut[1].data() };

    first.setEveryParameter (0.6);
    second.setEveryParameter (0.6);
    first.process (signal, firstOutputs, blockSize);
    second.process (silence, secondOutputs, blockSize);

    for (int c = 0; c < 2; ++c)
    {
        SCOPED_TRACE (c);
        EXPECT_NE (firstOut[c], secondOut[c]);
        EXPECT_NE (firstOut[c], std::vector<float> (blockSize, 0.0f));
    }
}
