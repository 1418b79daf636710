// The built Zintra.lv2, run by a host that is not JUCE (lilv: lv2/Lv2BundleHost), makes no heap
// allocation, takes no lock and makes no system call in run(), in stereo at every block length a
// host might use, with the host setting every parameter by a patch:Set message before every block.
// (JUCE's LV2 wrapper would hold the processor's callback lock around each block: the plug-in is
// built without it, patches/juce/0009.)
#include "lv2/Lv2BundleHost.h"
#include "support/AllocationCounter.h"
#include "support/SystemCallCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace testing_support;

TEST (Lv2RealtimeSafety, RunNeitherAllocatesNorLocksNorCallsTheSystem)
{
    for (const int blockSize : { 1, 32, 512, 4096 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
        lv2host::Lv2BundleHost host (ZINTRA_LV2_BUNDLE_PATH, 48000.0, blockSize);
        ASSERT_EQ (host.parameters().size(), 6u) << "the host would automate nothing";

        std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize), outLeft ((size_t) blockSize),
            outRight ((size_t) blockSize);
        const float* inputs[] { left.data(), right.data() };
        float* outputs[] { outLeft.data(), outRight.data() };

        // Every parameter somewhere in its range, a different place in each block.
        const auto setEveryParameter = [&] (int block) {
            for (size_t i = 0; i < host.parameters().size(); ++i)
            {
                const auto& p = host.parameters()[i];
                host.setParameter (i, p.minimum + (p.maximum - p.minimum) * (float) ((block + (int) i) % 10) / 10.0f);
            }
        };

        // The first block on an audio thread may do one-off work (thread-local data made at the
        // thread's first parameter change); a host's audio thread runs long after it, so it runs on
        // the counted thread before counting starts.
        const auto firstBlock = [&] {
            setEveryParameter (0);
            host.process (inputs, outputs, blockSize);
        };

        RealtimeViolations total;
        const auto systemCalls = systemCallsMadeBy ([&] {
            for (int block = 1; block <= 64; ++block)
            {
                for (int n = 0; n < blockSize; ++n)
                {
                    left[(size_t) n] = 0.8f * std::sin (0.01f * (float) (block * blockSize + n));
                    right[(size_t) n] = -left[(size_t) n];
                }
                setEveryParameter (block);

                RealtimeWatch watch;
                host.process (inputs, outputs, blockSize);
                total += watch.violations();
            }
        },
                                                    firstBlock);

        std::cout << "blocks of " << blockSize << ": " << total.allocations << " allocations, " << total.locks << " locks, "
                  << total.writes << " writes, " << systemCalls << " system calls in 64 blocks\n";
        EXPECT_EQ (total.allocations, 0);
        EXPECT_EQ (total.locks, 0);
        EXPECT_EQ (total.writes, 0);
        if (systemCallsCanBeCounted())
        {
            EXPECT_EQ (systemCalls, 0);
        }
    }
}
