// The saturation kernel must give, on every path, the bits of its plain expression with the
// reference tanh: over a grid of samples, drives (0 and denormal ones included), normalisers and
// mixes, at run lengths that end inside a vector, with denormals kept and flushed.
#include "kernels/ExactTanh.h"
#include "kernels/Saturation.h"
#include "support/FloatBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using testing_support::bitsOf;
using testing_support::floatFrom;

namespace
{
    // The expected value for one frame. A drive of 0 or -0 compares equal to zero and passes wet
    // through unshaped, which avoids dividing by a normaliser that is tanh (0) = 0.
    float plainSaturation (float wet, float drive, float normaliser, float mix, float dry)
    {
        const float shaped = drive == 0.0f ? wet : ExactTanh::reference (drive * wet) / normaliser;
        // Neither end of the mix is a special case: at mix 0 an infinite shaped value still gives
        // infinity * 0 = NaN, and a kernel path must give that too.
        return dry * (1.0f - mix) + shaped * mix;
    }

    // One frame per index across all five vectors, so they must be of equal length.
    struct Run
    {
        std::vector<float> wet, drive, normaliser, mix, dry;
    };

    // Builds 10 drives * 13 samples * 4 mixes = 520 edge frames, then 20000 ordinary ones.
    Run gridRun()
    {
        constexpr float infinity = std::numeric_limits<float>::infinity();
        const float samples[] { 0.0f, -0.0f, 1.0e-40f, 0.013f, -0.2f, 0.5f, -0.75f, 0.99f, 1.3f, -4.0f, 70000.0f, infinity,
                                std::numeric_limits<float>::quiet_NaN() };
        const float drives[] { 0.0f, -0.0f, 1.0e-40f, 1.0e-30f, 0.03f, 0.7f, 1.0f, 7.25f, 30.4f, 50.0f };
        const float mixes[] { 0.0f, 0.3f, 0.5f, 1.0f };

        Run run;
        for (const float drive : drives)
            for (const float wet : samples)
                for (const float mix : mixes)
                {
                    run.wet.push_back (wet);
                    run.drive.push_back (drive);
                    run.normaliser.push_back (ExactTanh::reference (drive));
                    run.mix.push_back (mix);
                    // Dry follows wet, so an infinite or NaN sample reaches both sides of the mix.
                    run.dry.push_back (0.37f - wet * 0.5f);
                }

        // A spread of ordinary frames besides.
        for (std::uint32_t k = 0; k < 20000; ++k)
        {
            // The cycles of 997, 11 and 13 share no factor, so no combination of drive, mix and
            // dry repeats within the 20000 frames.
            const float drive = 50.0f * static_cast<float> (k % 997) / 997.0f;
            // Magnitudes climb from 0.5 to about 1.46, with odd k negated before the shift by
            // 0.75.
            run.wet.push_back (floatFrom (0x3f000000u + k * 613u) * ((k & 1) != 0 ? -1.0f : 1.0f) - 0.75f);
            run.drive.push_back (drive);
            run.normaliser.push_back (ExactTanh::reference (drive));
            run.mix.push_back (static_cast<float> (k % 11) / 10.0f);
            run.dry.push_back (static_cast<float> (k % 13) / 6.5f - 1.0f);
        }
        return run;
    }

    // Expected values are computed here, in the caller's floating-point mode, so that mode must be
    // set before the call.
    void expectEveryPathMatches (const Run& run)
    {
        const auto size = run.wet.size();
        std::vector<float> expected (size);
        for (std::size_t i = 0; i < size; ++i)
            expected[i] = plainSaturation (run.wet[i], run.drive[i], run.normaliser[i], run.mix[i], run.dry[i]);

        for (const auto path : allKernelPaths)
        {
            if (! isAvailable (path))
                continue;

            // Runs of 1 to 19 frames, so every tail length of every path is met.
            SCOPED_TRACE (nameOf (path));
            // The kernel reads dry from this buffer and overwrites it with the result, so each
            // path needs a fresh copy.
            auto samples = run.dry;
            for (std::size_t start = 0, length = 1; start < size; start += length, length = length % 19 + 1)
            {
                const auto count = static_cast<int> (std::min (length, size - start));
                Saturation::runOn (path, run.wet.data() + start, run.drive.data() + start, run.normaliser.data() + start,
                                   run.mix.data() + start, samples.data() + start, count);
            }

            // Counts every differing frame but prints only the first. Comparing bits tells 0 from
            // -0 and lets equal NaNs match.
            std::size_t mismatches = 0;
            for (std::size_t i = 0; i < size; ++i)
                if (bitsOf (samples[i]) != bitsOf (expected[i]) && mismatches++ == 0)
                    ADD_FAILURE() << std::hexfloat << "first mismatch: wet " << run.wet[i] << ", drive " << run.drive[i] << ", mix "
                                  << run.mix[i] << " gave " << samples[i] << ", expected " << expected[i];
            EXPECT_EQ (mismatches, 0u);
        }
    }
}

TEST (Saturation, EveryPathGivesThePlainExpressionsBits)
{
    expectEveryPathMatches (gridRun());
}

TEST (Saturation, EveryPathGivesThePlainExpressionsBitsWithDenormalsFlushed)
{
#if ZINTRA_CAN_FLUSH_DENORMALS
    // Built before flushing starts, so the denormal drive keeps its denormal normaliser.
    const auto run = gridRun();
    testing_support::DenormalsFlushed flushed;
    expectEveryPathMatches (run);
#else
    GTEST_SKIP() << "no flush mode is known for this processor";
#endif
}
