// The built Zintra.vst3, loaded and called through its VST3 wrapper as a host does, makes no heap
// allocation, takes no lock and makes no system call on the audio thread, in stereo at every block
// size a host might use, with the host changing every parameter in every block. (JUCE's wrapper
// would hold the processor's callback lock around each block, and each parameter change would lock
// its listeners; the plug-in is built without either: patches/juce/0004 and 0007.)
#include "support/AllocationCounter.h"
#include "support/SystemCallCounter.h"
#include "Vst3BundleHost.h"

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
        ASSERT_EQ (host.parameterCount(), 6) << "the host would automate nothing";

        std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize), outLeft ((size_t) blockSize),
            outRight ((size_t) blockSize);
        float* inputs[] { left.data(), right.data() };
        float* outputs[] { outLeft.data(), outRight.data() };

        // The first block on an audio thread may do one-off work: the wrapper's thread-local data is
        // made at the thread's first parameter change. A host's audio thread runs for a long time
        // after it, so it is left out of the count, on the counted thread before counting starts.
        const auto firstBlock = [&] {
            host.setEveryParameter (0.5);
            host.process (inputs, outputs, blockSize);
        };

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
        },
                                                    firstBlock);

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
// inputs give different outputs (a bus the host left inactive would feed both silence), and two fed
// alike and set differently too (parameter changes that never reach the parameters would not).
TEST (BundleRealtimeSafety, TheHostsInputAndParameterChangesReachTheProcessor)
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

    Vst3BundleHost third (ZINTRA_BUNDLE_BINARY, 48000.0, blockSize);
    third.setEveryParameter (0.2);
    third.process (signal, secondOutputs, blockSize);
    for (int c = 0; c < 2; ++c)
        EXPECT_NE (firstOut[c], secondOut[c]) << "channel " << c;
}

// The host may hand the plug-in its input and output in the same buffers, in each other's channels,
// or in memory that partly overlaps: the output is the same, bit for bit, as with buffers of their
// own.
TEST (BundleRealtimeSafety, WhereverTheHostPutsItsBuffersTheOutputIsTheSame)
{
    constexpr int blockSize = 96, blocks = 4;
    std::vector<float> source[2];
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < blockSize * blocks; ++n)
            source[c].push_back (0.7f * std::sin (0.02f * (float) ((c + 1) * n)));

    // Where the host puts each block's left and right input and output, as offsets in one pool of
    // memory of four blocks. Partly overlapping: the left output covers the second half of the left
    // input and the first half of the right one, which copying the left input there would spoil.
    struct Arrangement
    {
        const char* name;
        int inLeft, inRight, outLeft, outRight;
    };
    constexpr int n = blockSize;
    const Arrangement separate { "separate", 0, n, 2 * n, 3 * n }, inPlace { "in place", 0, n, 0, n },
        crossed { "crossed", 0, n, n, 0 }, overlapping { "partly overlapping", 0, n, n / 2, 3 * n };

    const auto render = [&] (const Arrangement& arrangement) {
        Vst3BundleHost host (ZINTRA_BUNDLE_BINARY, 48000.0, blockSize);
        host.setEveryParameter (0.6);
        std::vector<float> pool (4 * n), rendered[2];
        for (int block = 0; block < blocks; ++block)
        {
            float* inputs[] { pool.data() + arrangement.inLeft, pool.data() + arrangement.inRight };
            float* outputs[] { pool.data() + arrangement.outLeft, pool.data() + arrangement.outRight };
            for (int c = 0; c < 2; ++c)
                std::copy_n (source[c].begin() + block * blockSize, blockSize, inputs[c]);
            host.process (inputs, outputs, blockSize);

            for (int c = 0; c < 2; ++c)
                rendered[c].insert (rendered[c].end(), outputs[c], outputs[c] + blockSize);
        }
        return std::vector<std::vector<float>> { rendered[0], rendered[1] };
    };

    const auto expected = render (separate);
    EXPECT_NE (expected[0], source[0]);
    for (const auto& arrangement : { inPlace, crossed, overlapping })
    {
        SCOPED_TRACE (arrangement.name);
        const auto actual = render (arrangement);
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (0, std::memcmp (actual[(size_t) c].data(), expected[(size_t) c].data(), sizeof (float) * expected[(size_t) c].size()))
                << "channel " << c;
    }
}
