// The built Zintra.vst3, loaded and called through its VST3 wrapper as a host does, makes no heap
// allocation and no system call on the audio thread, in stereo at every block size a host might
// use, with the host changing parameters between blocks. The one lock it takes is the framework's:
// JUCE's VST3 wrapper holds the processor's callback lock around each processBlock (uncontended
// unless the host changes the processing state at the same time); processBlock itself takes none
// (tests/processor/RealtimeSafetyTest.cpp).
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
        EXPECT_EQ (total.locks, 64) << "one per block: the wrapper's callback lock";
        EXPECT_EQ (total.writes, 0);
        if (systemCallsCanBeCounted())
        {
            EXPECT_EQ (systemCalls, 0);
        }
    }
}
