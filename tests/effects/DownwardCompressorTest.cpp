/*
 * Follows a compressor's gain envelope frame by frame: samples above 0.6 in magnitude take it from
 * idle through attack to hold, and quiet ones let it run out through release back to idle. Samples
 * pass through processFrame with one variable as both input and output, and the getters then show
 * state, counter and gain. The envelope carries over between calls, so within a test the order and
 * length of the runs decide which phase the next check meets.
 */
#include "effects/DownwardCompressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    using State = DownwardCompressor::State;

    // Returns the last output of a run of equal samples. The sample is loaded afresh for each
    // frame because processFrame overwrites it; otherwise the gain would be applied again to the
    // previous result.
    float run (DownwardCompressor& compressor, float in, int frames = 1)
    {
        float out = 0.0f;
        for (int i = 0; i < frames; ++i)
        {
            out = in;
            compressor.processFrame (out, out);
        }
        return out;
    }
}

TEST (DownwardCompressor, Defaults)
{
    const DownwardCompressor compressor;
    EXPECT_EQ (compressor.getState(), State::idle);
    EXPECT_EQ (compressor.getGain(), 1.0f);
    EXPECT_EQ (compressor.getDryWet(), 0.5f);
    EXPECT_EQ (compressor.getAttackStep(), 1.6666666e-4f);
    EXPECT_EQ (compressor.getReleaseStep(), 2.5000001e-4f);
}

TEST (DownwardCompressor, EnvelopeTraceForALoudStretchThenQuiet)
{
    // 0.9 for frames 0 to 4999, then 0.1. A gain with a tolerance is known to seven digits and is
    // checked to half a unit in the last one; the others are exact floats.
    struct Row
    {
        int frame;
        State state;
        int counter;
        double gain;
        double tolerance;
    };
    // The counter holds the frames a phase has left. Hold starts at 1000 on frame 3000, stays at
    // 999 while loud frames keep coming, and runs down once they stop: 998 at frame 5000, 0 at
    // frame 5998. Release then adds 2000 steps of about 2.5e-4; from 0.5000362 that would pass 1,
    // yet the gain must end at exactly 1.
    const Row rows[] = {
        { 0, State::attack, 2999, 0.99983335, 0.0 },
        { 2999, State::attack, 0, 0.5000362, 5.0e-8 },
        { 3000, State::hold, 1000, 0.5000362, 5.0e-8 },
        { 3001, State::hold, 999, 0.5000362, 5.0e-8 },
        { 4999, State::hold, 999, 0.5000362, 5.0e-8 },
        { 5000, State::hold, 998, 0.5000362, 5.0e-8 },
        { 5998, State::hold, 0, 0.5000362, 5.0e-8 },
        { 5999, State::release, 1999, 0.5002862, 5.0e-8 },
        { 7998, State::release, 0, 1.0, 0.0 },
        { 7999, State::idle, 0, 1.0, 0.0 },
    };

    DownwardCompressor compressor;
    int frame = 0;

    for (const auto& row : rows)
    {
        float out = 0.0f;
        // The frame number carries on from row to row, so the rows must stay in ascending order.
        for (; frame <= row.frame; ++frame)
        {
            const float in = frame < 5000 ? 0.9f : 0.1f;
            out = in;
            compressor.processFrame (out, out);

            // The output uses the gain the envelope has just reached.
            ASSERT_EQ (out, in * compressor.getGain()) << "frame " << frame;
        }

        SCOPED_TRACE (row.frame);
        EXPECT_EQ (compressor.getState(), row.state);
        EXPECT_EQ (compressor.getCounter(), row.counter);
        if (row.tolerance > 0.0)
            EXPECT_NEAR (compressor.getGain(), row.gain, row.tolerance);
        else
            EXPECT_EQ (compressor.getGain(), static_cast<float> (row.gain));
    }
}

TEST (DownwardCompressor, SampleExactlyAtTheThresholdNeverAttacks)
{
    DownwardCompressor compressor;
    EXPECT_EQ (run (compressor, 0.6f, 5000), 0.6f);
    EXPECT_EQ (run (compressor, -0.6f, 5000), -0.6f);
    EXPECT_EQ (compressor.getState(), State::idle);
    EXPECT_EQ (compressor.getGain(), 1.0f);
}

TEST (DownwardCompressor, SilenceStaysIdle)
{
    DownwardCompressor compressor;
    for (const float in : { 0.0f, 0.3f, -0.59f })
    {
        EXPECT_EQ (run (compressor, in, 3000), in);
        EXPECT_EQ (compressor.getState(), State::idle);
        EXPECT_EQ (compressor.getGain(), 1.0f);
    }
}

TEST (DownwardCompressor, NegativeSamplesCountByMagnitude)
{
    DownwardCompressor compressor;
    EXPECT_EQ (run (compressor, -0.9f), -0.9f * 0.99983335f);
    EXPECT_EQ (compressor.getState(), State::attack);
}

TEST (DownwardCompressor, LoudSampleDuringReleaseStartsANewAttackFromTheCurrentGain)
{
    DownwardCompressor compressor;
    run (compressor, 0.9f, 5000);
    // Hold uses up the first 999 of these frames and release gets the other 501 of its 2000, which
    // leaves the gain near 0.625.
    run (compressor, 0.1f, 1500);
    ASSERT_EQ (compressor.getState(), State::release);

    const float gain = compressor.getGain();
    run (compressor, 0.9f);
    EXPECT_EQ (compressor.getState(), State::attack);
    EXPECT_EQ (compressor.getCounter(), 3000 - 1);
    EXPECT_EQ (compressor.getGain(), gain - compressor.getAttackStep());
}

TEST (DownwardCompressor, NonFiniteSamplesLeaveTheGainFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    DownwardCompressor compressor;
    run (compressor, 0.9f, 100);
    run (compressor, nan);
    run (compressor, inf);
    run (compressor, -inf);
    run (compressor, 0.9f, 4000);
    run (compressor, nan, 2000);
    EXPECT_TRUE (std::isfinite (compressor.getGain()));

    // These 5000 quiet frames outlast a full hold of 1000 and a release of 2000, so the gain has
    // time to return to exactly 1.
    EXPECT_EQ (run (compressor, 0.1f, 5000), 0.1f);
    EXPECT_EQ (compressor.getState(), State::idle);
    EXPECT_EQ (compressor.getGain(), 1.0f);
}

TEST (DownwardCompressor, ZeroLengthsEndTheirPhasesAtOnce)
{
    // The steps are infinite, but a phase with a counter of 0 ends before one is applied.
    DownwardCompressor compressor (0, 0);
    EXPECT_EQ (run (compressor, 0.9f), 0.9f);
    EXPECT_EQ (compressor.getState(), State::hold);

    run (compressor, 0.1f, 2000);
    EXPECT_EQ (compressor.getState(), State::idle);
    EXPECT_EQ (compressor.getGain(), 1.0f);
}
