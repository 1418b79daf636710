// The built Zintra.vst3, loaded and called through its VST3 wrapper as a host does, makes no heap
// allocation, takes no lock and makes no system call on the audio thread, in stereo at every block
// size a host might use, with the host changing parameters between blocks. (JUCE's wrapper would
// hold the processor's callback lock around each block; the plug-in is built without it, as it never
// suspends processing: patches/juce/0004.)
#include "support/AllocationCounter.h"
#include "support/SystemCallCounter.h"
#include "toolkit/Vst3BundleHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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

// The host may hand the plug-in its input and output in the same buffers, or even in each other's
// channels: the output is the same, bit for bit, as with buffers of their own.
TEST (BundleRealtimeSafety, WhereverTheHostPutsItsBuffersTheOutputIsTheSame)
{
    constexpr int blockSize = 96, blocks = 4;
    std::vector<float> source[2];
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < blockSize * blocks; ++n)
            source[c].push_back (0.7f * std::sin (0.02f * (float) ((c + 1) * n)));

    // Where the host puts each block's left and right output, among its buffers {in left, in right,
    // out left, out right}.
    struct Arrangement
    {
        const char* name;
        int left, right;
    };
    const Arrangement separate { "separate", 2, 3 }, inPlace { "in place", 0, 1 }, crossed { "crossed", 1, 0 };

    const auto render = [&] (const Arrangement& arrangement) {
        Vst3BundleHost host (ZINTRA_BUNDLE_BINARY, 48000.0, blockSize);
        host.setEveryParameter (0.6);
        std::vector<float> buffers[4], rendered[2];
        for (auto& buffer : buffers)
            buffer.resize (blockSize);
        for (int block = 0; block < blocks; ++block)
        {
            for (int c = 0; c < 2; ++c)
                std::copy_n (source[c].begin() + block * blockSize, blockSize, buffers[c].begin());
            float* inputs[] { buffers[0].data(), buffers[1].data() };
            float* outputs[] { buffers[arrangement.left].data(), buffers[arrangement.right].data() };
            host.process (inputs, outputs, blockSize);

            for (int c = 0; c < 2; ++c)
                rendered[c].insert (rendered[c].end(), outputs[c], outputs[c] + blockSize);
        }
        return std::vector<std::vector<float>> { rendered[0], rendered[1] };
    };

    const auto expected = render (separate);
    EXPECT_NE (expected[0], source[0]);
    for (const auto& arrangement : { inPlace, crossed })
    {
        SCOPED_TRACE (arrangement.name);
        const auto actual = render (arrangement);
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (0, std::memcmp (actual[(size_t) c].data(), expected[(size_t) c].data(), sizeof (float) * expected[(size_t) c].size()))
                << "channel " << c;
    }
}
