// Each unit's method for a whole run of samples must give, sample for sample and bit for bit, what
// processFrame gives one sample at a time, and leave the unit in the same state.
#include "effects/BitCrusher.h"
#include "effects/DownwardCompressor.h"
#include "effects/PitchShifter.h"
#include "effects/Sine.h"
#include "effects/Tremolo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

namespace
{
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();

    // Run lengths that start, end and straddle the units' internal runs of 64, and an empty run.
    const std::vector<int> runLengths { 0, 1, 5, 63, 64, 65, 130, 0, 1000, 7 };

    std::uint32_t bitsOf (float value)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof bits);
        return bits;
    }

    // A loud, moving signal with silence, denormals, huge values and non-finite samples mixed in.
    std::vector<float> makeInput (bool withSpecialValues)
    {
        std::vector<float> input;
        for (int n = 0; input.size() < 1400; ++n)
            input.push_back (0.9f * std::sin (0.013f * (float) n) + 0.2f * std::sin (0.31f * (float) n));

        if (withSpecialValues)
        {
            const float specials[] { notANumber, infinity, -infinity, 3.0e38f, -3.0e38f, 2147483648.0f, -2147483648.0f,
                                     1.0e-40f, -0.0f, 0.0f, 0.6f, -0.6f };
            for (size_t k = 0; k < std::size (specials); ++k)
                input[100 + 37 * k] = specials[k];
        }
        return input;
    }

    // Runs two copies of a unit over the same input: one a frame at a time through `frames`, the other
    // through `runs`, in the same pieces, and compares every output and then the units' next frame.
    template <typename Unit, typename FrameWise, typename RunWise>
    void expectRunsMatchFrames (const Unit& unit, const std::vector<float>& input, FrameWise frames, RunWise runs)
    {
        Unit byFrame (unit), byRun (unit);
        size_t start = 0;
        for (const int length : runLengths)
        {
            SCOPED_TRACE (testing::Message() << "run of " << length << " from sample " << start);
            const std::vector<float> in (input.begin() + (long) start, input.begin() + (long) start + length);
            std::vector<float> expected (in), actual (in);
            frames (byFrame, in.data(), expected.data(), length);
            runs (byRun, in.data(), actual.data(), length);
            for (int n = 0; n < length; ++n)
                ASSERT_EQ (bitsOf (actual[(size_t) n]), bitsOf (expected[(size_t) n])) << "sample " << n;
            ASSERT_EQ (bitsOf (byRun.getLastOutput()), bitsOf (byFrame.getLastOutput()));
            start += (size_t) length;
        }

        // The same state: the next samples come out the same as well.
        for (int n = 0; n < 3; ++n)
        {
            float fromFrame = 0.25f, fromRun = 0.25f;
            byFrame.processFrame (fromFrame, fromFrame);
            byRun.processFrame (fromRun, fromRun);
            EXPECT_EQ (bitsOf (fromRun), bitsOf (fromFrame));
        }
    }

    // processFrame on each sample against process over runs, both in place (processFrame (s, s),
    // process (s, s)) and from one array to another.
    template <typename Unit>
    void expectUnitRunsMatchFrames (const Unit& unit, const std::vector<float>& input)
    {
        const auto frames = [] (Unit& u, const float* in, float* out, int count) {
            for (int n = 0; n < count; ++n)
                u.processFrame (in[n], out[n]);
        };
        const auto runs = [] (Unit& u, const float* in, float* out, int count) { u.process (in, out, count); };
        const auto inPlaceFrames = [] (Unit& u, const float*, float* samples, int count) {
            for (int n = 0; n < count; ++n)
                u.processFrame (samples[n], samples[n]);
        };
        const auto inPlaceRuns = [] (Unit& u, const float*, float* samples, int count) { u.process (samples, samples, count); };

        expectRunsMatchFrames (unit, input, inPlaceFrames, inPlaceRuns);
        expectRunsMatchFrames (unit, input, frames, runs);
    }

    template <typename Unit>
    Unit mixedAndBypassed (Unit unit, bool bypassed)
    {
        unit.setDryWet (0.3f);
        unit.setBypass (bypassed);
        return unit;
    }
}

TEST (RunProcessing, BitCrusherMatchesFrameByFrame)
{
    const auto input = makeInput (true);
    for (const float depth : { 16.0f, 8.0f, 4.3f, 1.0e-3f, 0.0f, -2.0f, notANumber })
        for (const bool bypassed : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "depth " << depth << (bypassed ? ", bypassed" : ""));
            BitCrusher crusher;
            crusher.setQuantizedBitDepth (depth);
            expectUnitRunsMatchFrames (crusher, input);
            expectUnitRunsMatchFrames (mixedAndBypassed (crusher, bypassed), input);
        }
}

TEST (RunProcessing, TremoloMatchesFrameByFrame)
{
    const auto input = makeInput (true);
    for (const bool bypassed : { false, true })
    {
        Tremolo tremolo (7.0f, 48000.0f);
        tremolo.setModDepth (0.8f);
        expectUnitRunsMatchFrames (tremolo, input);
        expectUnitRunsMatchFrames (mixedAndBypassed (tremolo, bypassed), input);
    }
}

TEST (RunProcessing, TremoloLeavesItsOscillatorWhereFramesWould)
{
    Tremolo byFrame (5.0f, 44100.0f), byRun (5.0f, 44100.0f);
    std::vector<float> samples (200, 0.5f);
    for (auto& s : samples)
        byFrame.processFrame (s, s);
    byRun.process (samples.data(), samples.data(), (int) samples.size());
    EXPECT_EQ (byRun.getOscillator().getPhase(), byFrame.getOscillator().getPhase());
    EXPECT_EQ (byRun.getOscillator().getSample(), byFrame.getOscillator().getSample());

    byRun.setBypass (true);
    byRun.process (samples.data(), samples.data(), 50);
    EXPECT_EQ (byRun.getOscillator().getPhase(), byFrame.getOscillator().getPhase());
}

TEST (RunProcessing, DownwardCompressorMatchesFrameByFrame)
{
    // Long loud and quiet stretches take the envelope through attack, hold, release and idle.
    std::vector<float> input;
    for (int n = 0; n < 1400; ++n)
        input.push_back ((n / 300) % 2 == 0 ? 0.9f : 0.1f);
    const auto special = makeInput (true);

    for (const bool bypassed : { false, true })
    {
        DownwardCompressor compressor (200, 150);
        expectUnitRunsMatchFrames (compressor, input);
        expectUnitRunsMatchFrames (compressor, special);
        expectUnitRunsMatchFrames (mixedAndBypassed (compressor, bypassed), input);
    }
}

TEST (RunProcessing, PitchShifterMatchesFrameByFrame)
{
    const auto input = makeInput (true);
    for (const float target : { 1.0f, -1.0f, 0.0f, 0.35f })
        for (const bool bypassed : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "pitch toward " << target << (bypassed ? ", bypassed" : ""));
            PitchShifter shifter;
            for (int k = 0; k < 5; ++k)
                shifter.setPitch (target);
            expectUnitRunsMatchFrames (shifter, input);
            expectUnitRunsMatchFrames (mixedAndBypassed (shifter, bypassed), input);
        }
}

TEST (RunProcessing, SineRenderMatchesReadThenTick)
{
    // Ordinary, fast enough to wrap every few ticks, and built at a rate of 0, whose phase is not finite.
    const Sine oscillators[] { Sine (44100.0f, 4.0f, 1.0f), Sine (48000.0f, 11000.0f, 0.7f), Sine (0.0f, 5.0f, 1.0f) };
    for (const auto& oscillator : oscillators)
    {
        Sine byTick (oscillator), byRun (oscillator);
        for (const int length : runLengths)
        {
            std::vector<float> expected ((size_t) length), actual ((size_t) length);
            for (auto& value : expected)
            {
                value = byTick.getSample();
                byTick.tick();
            }
            byRun.render (actual.data(), length);
            for (int n = 0; n < length; ++n)
                ASSERT_EQ (bitsOf (actual[(size_t) n]), bitsOf (expected[(size_t) n])) << "sample " << n << " of " << length;
            ASSERT_EQ (bitsOf (byRun.getPhase()), bitsOf (byTick.getPhase()));
            ASSERT_EQ (bitsOf (byRun.getSample()), bitsOf (byTick.getSample()));
        }
    }
}
